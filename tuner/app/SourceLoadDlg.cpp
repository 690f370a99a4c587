#include "tuner/app/SourceLoadDlg.h"

#include <QPushButton>

#include "tuner/app/CDSP550View.h"
#include "tuner/app/MainForm.h"
#include "tuner/platform/FileDialog.h"
#include "tuner/platform/Language.h"

namespace app {

SourceLoadDlg::SourceLoadDlg(CDSP550View& view) : SourceDlg(view, "音效调用", "Source Load") {
  FileButton()->setText(platform::text2("打开文件", "Open File"));
}

void SourceLoadDlg::OnFileButton() {
  const QString path = platform::openFileName(this, "*.dsps;*.dspa", DataFolder(),
                                              platform::text2("打开音效文件", "Open Preset File"));
  if (path.isEmpty()) return;
  // Any extension but exactly "dsps" or "dspa" does nothing.
  const presets::PresetOutcome loaded = ops_.LoadFile(path.toStdString());
  if (!loaded.ok) return;
  view_.Form()->RefreshAllControls();
  view_.Form()->TakeFileCopy();
  Show(loaded);
}

}  // namespace app
