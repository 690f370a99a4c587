#include "tuner/app/SourceSaveDlg.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QPushButton>

#include "tuner/app/AppResources.h"
#include "tuner/app/CDSP550Doc.h"
#include "tuner/app/CDSP550View.h"
#include "tuner/app/ViewLink.h"
#include "tuner/platform/FileDialog.h"
#include "tuner/platform/Language.h"

namespace app {

SourceSaveDlg::SourceSaveDlg(CDSP550View& view)
    : SourceDlg(view, "音效保存", "Source Save"),
      allSlots_(new QPushButton(platform::text2("所有音效", "All Sources"), this)),
      currentPreset_(new QPushButton(platform::text2("当前音效", "Current Source"), this)) {
  FileButton()->setText(platform::text2("保存文件", "Save File"));
  // Clicking the choice that is on changes nothing.
  auto* choices = new QButtonGroup(this);
  choices->setExclusive(true);
  for (QPushButton* b : {allSlots_, currentPreset_}) {
    b->setCheckable(true);
    b->setFont(Resources().font14);
    choices->addButton(b);
  }
  currentPreset_->setChecked(true);
  auto* grid = static_cast<QGridLayout*>(layout());
  grid->addWidget(allSlots_, 3, 0);
  grid->addWidget(currentPreset_, 3, 1);
}

void SourceSaveDlg::OnFileButton() {
  if (allSlots_->isChecked()) {
    if (!view_.Link()->Link().IsConnected()) {
      view_.MsgBox().ShowNotConnected();
      return;
    }
    const QString path = platform::saveFileName(this, "*.dspa", DataFolder(),
                                                platform::text2("保存所有音效", "Save All Presets"), "AllPresets.dspa");
    if (path.isEmpty()) return;
    ShowTransfer(ops_.BackUpAllSlots(presets::WithExtension(path.toStdString(), presets::PresetFormat::kAll)));
    return;
  }
  view_.SaveCurrentPresetFile(this);
}

}  // namespace app
