#pragma once
// The car picture on the main form: a marker button for each speaker
// position in use, its delay chip with the delay edit, the buttons that
// choose the unit the delays are shown in and the one that opens the time
// alignment from distances.

#include <QPixmap>

#include <array>
#include <map>

class CKTV_Data;
class QWidget;

namespace controls {
class BtnPng;
class NumEdit;
class XPButton;
}  // namespace controls

namespace app {

class SpeakerChip;

constexpr int kDelayMs = 0, kDelayCm = 1, kDelayInch = 2;

class CarPicture {
 public:
  explicit CarPicture(QWidget* form);

  void Skin();
  // Each position shows the delay of the channel its edits change.
  void ShowDelays(const CKTV_Data& model);
  // Nothing on the picture, and then each position some channel's type
  // uses, its chip named after the type of the channel whose delay it edits.
  void HideAll();
  void ShowUsed(const CKTV_Data& model);
  // The position of speaker type `type` (if any) marked as the current one.
  void MarkCurrent(int type);

  int Unit() const { return unit_; }
  void SetUnit(int unit);
  // The code in the delay edit with this id.
  int Delay(int delayEditId) const;

 private:
  std::map<int, controls::BtnPng*> positionButton_;
  std::map<int, SpeakerChip*> positionChip_;  // by position button id
  std::map<int, controls::NumEdit*> delayEdit_;  // by edit id
  std::array<controls::XPButton*, 3> unitButton_{};  // by unit: ms, cm, inch
  controls::XPButton* alignButton_ = nullptr;        // delays from distances
  std::array<QPixmap, 2> usedMarker_, currentMarker_;  // normal, hover
  int unit_ = kDelayMs;
};

}  // namespace app
