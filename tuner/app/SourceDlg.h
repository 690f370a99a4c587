#pragma once
// What the preset load and save dialogs share: six slot buttons (captions by
// the connected / unconnected rule), the right-click menu of a slot (Load,
// Save, Delete), the file button, a close button, and the hand-over of each operation's
// result to the form (preset name, transfer display). The operations
// themselves are the view's SlotOperations.

#include <QDialog>
#include <QString>

#include <array>

#include "tuner/presets/SlotOperations.h"

class QPushButton;

namespace app {

class CDSP550View;

// Entries of a slot button's right-click menu.
enum SlotMenuCommand : int { kSlotMenuLoad = 1, kSlotMenuSave, kSlotMenuDelete };

class SourceDlg : public QDialog {
  Q_OBJECT
 public:
  QPushButton* SlotButton(int slot) const { return slots_[slot - 1]; }
  QPushButton* FileButton() const { return file_; }
  // Closes the dialog, like its title bar's close button.
  QPushButton* CloseButton() const { return close_; }
  // Re-reads the six captions from the model.
  void RefreshCaptions();
  // What the right-click menu of slot runs (the menu calls it too).
  void RunSlotMenu(int slot, int command);
  int RightClickedSlot() const { return rightClicked_; }

 protected:
  SourceDlg(CDSP550View& view, const char* zh, const char* en);

  virtual void OnSlotClicked(int slot) = 0;
  virtual void OnFileButton() = 0;

  // The load dialog's click: the slot becomes the live setting.
  void RecallSlot(int slot);
  // The save dialog's click: the name entry, then the slot is stored.
  void StoreSlot(int slot);
  // A finished operation: its name goes to the form, its batch to the
  // transfer display.
  void Show(const presets::PresetOutcome& outcome);
  void ShowTransfer(const presets::BatchStart& batch);
  // Where the file dialogs start: the working folder's DataFile folder.
  QString DataFolder() const;

  CDSP550View& view_;
  presets::SlotOperations& ops_;

 private:
  void ShowSlotMenu(int slot);
  bool IsConnected() const;
  // The processor's slot holds a named preset a store would overwrite.
  bool HoldsPreset(int slot) const;

  std::array<QPushButton*, presets::kSlotCount> slots_{};
  QPushButton* file_;
  QPushButton* close_;
  int rightClicked_ = 0;
};

}  // namespace app
