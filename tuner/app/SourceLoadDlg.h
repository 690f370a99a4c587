#pragma once
// The preset load dialog: a slot button recalls that slot into the live
// setting; the file button loads a .dsps (sent as the live setting) or a
// .dspa (sent whole: live setting and all six slots).

#include "tuner/app/SourceDlg.h"

namespace app {

class SourceLoadDlg : public SourceDlg {
  Q_OBJECT
 public:
  explicit SourceLoadDlg(CDSP550View& view);

 protected:
  void OnSlotClicked(int slot) override { RecallSlot(slot); }
  void OnFileButton() override;
};

}  // namespace app
