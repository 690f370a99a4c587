#pragma once
// The preset save dialog: a slot button names the slot and stores the live
// setting in it; the file button exports, by the two exclusive choices, the
// current preset (.dsps, at once) or all slots (.dspa, written once the
// processor's six slots have been read back).

#include "tuner/app/SourceDlg.h"

namespace app {

class SourceSaveDlg : public SourceDlg {
  Q_OBJECT
 public:
  explicit SourceSaveDlg(CDSP550View& view);

  QPushButton* AllSlotsChoice() const { return allSlots_; }
  QPushButton* CurrentPresetChoice() const { return currentPreset_; }

 protected:
  void OnSlotClicked(int slot) override { StoreSlot(slot); }
  void OnFileButton() override;

 private:
  QPushButton* allSlots_;
  QPushButton* currentPreset_;
};

}  // namespace app
