// The load/save menu's equaliser entries drive the same import, export and
// fit as tunerctl, on the current channel, with the simulator behind them.

#include <QStringList>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <queue>
#include <sstream>

#include "tests/tuner/equaliser/SyntheticMeasurements.h"
#include "tests/tuner/mainform/FormFixture.h"
#include "tuner/platform/FileDialog.h"

namespace {

constexpr int kBandGainOffset = 2;  // in a band record of the device's channel record

class EqualiserMenuTest : public FormFixture {
 protected:
  void TearDown() override {
    platform::setFileDialogHook({});
    for (const std::string& f : files_) std::remove(f.c_str());
    FormFixture::TearDown();
  }
  std::string file(const std::string& name, const std::string& text = {}) {
    files_.push_back((std::filesystem::temp_directory_path() / (name + std::to_string(getpid()))).string());
    if (!text.empty()) std::ofstream(files_.back()) << text;
    return files_.back();
  }
  // Runs a menu entry with the file dialogs answered in order (empty: cancelled).
  QStringList run(int command, std::queue<QString> answers) {
    platform::setFileDialogHook([&answers](const platform::FileDialogRequest&) {
      QString next;
      if (!answers.empty()) {
        next = answers.front();
        answers.pop();
      }
      return next;
    });
    platform::MessageBoxRecorder boxes;
    form().RunMenuCommand(command);
    drainEvents();
    return boxes.texts();
  }
  int simGainCode(int ch, int band) {
    const std::vector<uint8_t> r = sim().ChannelRecord(0, ch);
    return r[band * 8 + kBandGainOffset] | r[band * 8 + kBandGainOffset + 1] << 8;
  }

 private:
  std::vector<std::string> files_;
};

}  // namespace

TEST_F(EqualiserMenuTest, ImportExportAndFitOnTheCurrentChannel) {
  startConnected();
  form().SelectChannel(2);
  const std::string filters = file("menu-eq.txt",
                                   "Preamp: -3 dB\n"
                                   "Filter 1: ON PK Fc 2000 Hz Gain -6 dB Q 4\n"
                                   "Filter 2: ON LSC Fc 90 Hz Gain 3.5 dB Q 0.7\n");
  const QStringList told = run(app::kMenuEqImport, std::queue<QString>({QString::fromStdString(filters)}));
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told[0].contains("Filter 1 -> 频段 2: PK 2000 Hz -6.0 dB Q 8.010")) << told[0].toStdString();
  EXPECT_TRUE(waitUntil([&] { return simGainCode(2, 0) == 635 && simGainCode(2, 1) == 540; }));

  const std::string exported = file("menu-export.txt");
  EXPECT_TRUE(run(app::kMenuEqExport, std::queue<QString>({QString::fromStdString(exported)})).isEmpty());
  std::stringstream text;
  text << std::ifstream(exported).rdbuf();
  EXPECT_EQ(text.str(),
            "Preamp: 0 dB\n"
            "Filter 1: ON LSC Fc 90.4 Hz Gain 3.5 dB Q 0.809\n"
            "Filter 2: ON PK Fc 2000 Hz Gain -6.0 dB Q 3.986\n");

  std::string measured;
  for (const eq::ResponsePoint& p : synthetic::InverseOf(synthetic::TenKnownBands(), 80.0)) {
    measured += std::to_string(p.hz) + " " + std::to_string(p.db) + "\n";
  }
  const std::string measurement = file("menu-measured.txt", measured);
  // The question for a target file is answered "no": a flat target.
  const QStringList fitted = run(app::kMenuEqFit, std::queue<QString>({QString::fromStdString(measurement)}));
  ASSERT_EQ(fitted.size(), 2);
  EXPECT_EQ(fitted[1].count("RMS"), 2) << "before and after: " << fitted[1].toStdString();
  EXPECT_TRUE(fitted[1].contains("警告: 通道的均衡原本不平直")) << "the import is in the measurement: " << fitted[1].toStdString();
  LinkGuard hold(lock());
  EXPECT_FALSE(model().Out(2).Band(0).IsInactive());
  EXPECT_EQ(model().Out(2).EqMode(), 0);
}

// Each file dialog of the form says what it opens or saves, for which
// channel, and offers a file name when saving.
TEST_F(EqualiserMenuTest, FileDialogsAreTitledAndOfferAName) {
  struct Case {
    int command;
    bool save;
    const char* title;
    const char* name;
  };
  const Case cases[] = {
      {app::kMenuEqExport, true, "Export EQ CH3", "CH3-EQ.txt"},
      {app::kMenuEqImport, false, "Import EQ CH3", ""},
      {app::kMenuEqFit, false, "Open Measurement CH3", ""},
      {app::kMenuExportCurves, true, "Export Curves (CSV)", "curves.csv"},
      {app::kMenuExportGraph, true, "Export Graph (PNG)", "graph.png"},
  };
  startOffline();
  form().SelectChannel(2);
  platform::setChinese(false);
  for (const Case& c : cases) {
    std::vector<platform::FileDialogRequest> asked;
    platform::setFileDialogHook([&](const platform::FileDialogRequest& r) {
      asked.push_back(r);
      return QString();
    });
    form().RunMenuCommand(c.command);
    ASSERT_EQ(asked.size(), 1u) << c.title;
    EXPECT_EQ(asked[0].save, c.save) << c.title;
    EXPECT_EQ(asked[0].title, c.title);
    EXPECT_EQ(asked[0].name, c.name) << c.title;
  }
  platform::setChinese(true);
}
