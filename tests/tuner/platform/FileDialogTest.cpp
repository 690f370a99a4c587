// A preset's name offered as a file name: nothing that leads out of the
// chosen folder or that a file system refuses.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "tests/tuner/platform/QtTestSupport.h"
#include "tuner/platform/FileDialog.h"

TEST(FileDialog, APresetNameBecomesASafeFileName) {
  const struct {
    const char* name;
    const char* file;
  } cases[] = {
      {"Club Night", "Club Night"},  {"Club/Night", "Club_Night"}, {"..\\..\\boot", ".._.._boot"},
      {"a:b*c?\"d<e>f|g", "a_b_c__d_e_f_g"}, {"tab\there", "tab_here"}, {"  Rock  ", "Rock"},
      {"", "Preset"},               {"   ", "Preset"},              {"..", "Preset"},
      {".", "Preset"},              {"低音", "低音"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::fileNameOf(QString::fromUtf8(c.name), "Preset"), QString::fromUtf8(c.file)) << c.name;
  }
}

// Opening in a folder that is not there (the working folder's DataFile
// before any file was saved) starts in the folder above it and offers no
// name: "DataFile" is no file to open.
TEST(FileDialog, AMissingFolderIsNotOfferedAsAFileName) {
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  const QString missing = QDir(work.path()).filePath("DataFile");
  QString offered = "unseen", folder;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      look.stop();
      const auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      offered = name ? name->text() : QString("no name box");
      folder = dialog->directory().path();
      dialog->reject();
    }
  });
  look.start(10);
  EXPECT_TRUE(platform::openFileName(nullptr, "*.dsps;*.dspa", missing, "Open").isEmpty());
  EXPECT_EQ(offered, "");
  EXPECT_EQ(QDir(folder).canonicalPath(), QDir(work.path()).canonicalPath());
}
