// Curve export from the form: the curves the graph shows as CSV (formatted
// by the core) and the graph itself as a PNG picture.

#include <QBuffer>
#include <QFileInfo>
#include <QPixmap>

#include <cstdint>
#include <vector>

#include "tuner/app/CDSP550View.h"
#include "tuner/app/CFStatic.h"
#include "tuner/app/MainForm.h"
#include "tuner/files/DataFile.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/CurveExport.h"
#include "tuner/platform/FileDialog.h"
#include "tuner/platform/Language.h"
#include "tuner/platform/MessageBox.h"

namespace app {

namespace {
// Replaces the file as every data file of the program is replaced (mode,
// owner and the old content kept on failure); false, with a box naming the
// file, when that fails.
bool WriteFile(QWidget* parent, const QString& path, const QByteArray& bytes) {
  if (datafile::Replace(path.toStdString(), std::vector<uint8_t>(bytes.begin(), bytes.end()))) return true;
  platform::messageBoxText(parent, platform::text2("无法写入文件", "Cannot write the file") + "\n" + path);
  return false;
}

struct ExportKind {
  const char* filter;
  const char* zh;
  const char* en;
  const char* name;  // offered in the dialog
  const char* suffix;
};
constexpr ExportKind kCurvesExport{"*.csv", "导出曲线 (CSV)", "Export Curves (CSV)", "curves.csv", ".csv"};
constexpr ExportKind kGraphExport{"*.png", "导出曲线图 (PNG)", "Export Graph (PNG)", "graph.png", ".png"};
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
  return WriteFile(&view_, path, QByteArray::fromStdString(csv));
}

bool MainForm::ExportGraph(const QString& path) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  return graph_->grab().save(&buffer, "PNG") && WriteFile(&view_, path, png);
}

void MainForm::ExportTo(int command) {
  const bool csv = command == kMenuExportCurves;
  const ExportKind& kind = csv ? kCurvesExport : kGraphExport;
  QString path = platform::saveFileName(&view_, kind.filter, QString(), platform::text2(kind.zh, kind.en), kind.name);
  if (path.isEmpty()) return;
  if (QFileInfo(path).suffix().isEmpty()) path += kind.suffix;
  if (csv) {
    ExportCurves(path);
  } else {
    ExportGraph(path);
  }
}

}  // namespace app
