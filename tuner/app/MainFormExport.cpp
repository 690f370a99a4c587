// Curve export from the form: the curves the graph shows as CSV (formatted
// by the core) and the graph itself as a PNG picture.

#include <QFile>
#include <QFileInfo>
#include <QPixmap>

#include <functional>

#include "tuner/app/CDSP550View.h"
#include "tuner/app/CFStatic.h"
#include "tuner/app/MainForm.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/CurveExport.h"
#include "tuner/platform/FileDialog.h"
#include "tuner/platform/Language.h"
#include "tuner/platform/MessageBox.h"

namespace app {

namespace {
// Opens path for writing and hands it to write; false, with a box naming
// the file and the reason, when either fails.
bool WriteFile(QWidget* parent, const QString& path, const std::function<bool(QFile&)>& write) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && write(file) && file.flush()) return true;
  const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : QString();
  platform::messageBoxText(parent, platform::text2("无法写入文件", "Cannot write the file") + "\n" + path + "\n" + reason);
  return false;
}
}  // namespace

std::vector<int> MainForm::ShownChannels() const {
  std::vector<int> shown;
  for (int ch = 0; ch < ::layout::kChannelCount; ++ch) {
    if (ch == graph_->Channel() || graph_->IsCurveVisible(ch)) shown.push_back(ch);
  }
  return shown;
}

bool MainForm::ExportCurves(const QString& path) {
  std::string csv;
  {
    LinkGuard hold(engine_.Lock());
    csv = curves::CurvesCsv(model_, ShownChannels());
  }
  return WriteFile(&view_, path, [&](QFile& f) { return f.write(csv.data(), qint64(csv.size())) == qint64(csv.size()); });
}

bool MainForm::ExportGraph(const QString& path) {
  const QPixmap picture = graph_->grab();
  return WriteFile(&view_, path, [&](QFile& f) { return picture.save(&f, "PNG"); });
}

void MainForm::ExportTo(int command) {
  const bool csv = command == kMenuExportCurves;
  QString path = platform::saveFileName(&view_, csv ? "*.csv" : "*.png");
  if (path.isEmpty()) return;
  if (QFileInfo(path).suffix().isEmpty()) path += csv ? ".csv" : ".png";
  if (csv) {
    ExportCurves(path);
  } else {
    ExportGraph(path);
  }
}

}  // namespace app
