#include "tuner/app/MainFormLayout.h"

#include <map>

namespace app::layout {

namespace {

int column(int i) { return kChannelStrips.left() + kStripLabelWidth + i * kStripColumnWidth; }

QRect rowOfStrip(int i, int dx, StripRow row, int w) { return QRect(column(i) + dx, row.top, w, row.height); }

// The gain slider at the left of its column, its scale and then its value.
constexpr int kSliderWidth = 20, kScaleWidth = 17, kGainEditWidth = 38, kGainEditHeight = 20;

// Delay chips: three rows of five beside the car's doors and one row of
// three above it (centre) and below it (subwoofers).
constexpr int kLeftChips = 924, kRightChips = 1158;
constexpr int kCentreChipsY = 68, kSubChipsY = 274;
constexpr int kChipColumns[] = {926, 1040, 1154};
constexpr int kDoorX[] = {1050, 1138};
constexpr int kDoorY[] = {134, 160, 186, 212, 238};
constexpr int kDashY = 148, kTrunkY = 256;
constexpr int kMiddleX[] = {1072, 1094, 1116};

QPoint leftChip(int row) { return {kLeftChips, kDoorY[row] - kChipHeight / 2}; }
QPoint rightChip(int row) { return {kRightChips, kDoorY[row] - kChipHeight / 2}; }

// Speaker positions on the car seen from above, front at the top.
const std::vector<SpeakerSpot> kSpots = {
    {2700, 2580, {kDoorX[0], kDoorY[0]}, leftChip(0)},              // front left tweeter
    {2702, 2581, {kDoorX[0], kDoorY[1]}, leftChip(1)},              // front left midrange
    {2704, 2582, {kDoorX[0], kDoorY[2]}, leftChip(2)},              // front left woofer
    {2701, 2583, {kDoorX[1], kDoorY[0]}, rightChip(0)},             // front right tweeter
    {2703, 2584, {kDoorX[1], kDoorY[1]}, rightChip(1)},             // front right midrange
    {2705, 2585, {kDoorX[1], kDoorY[2]}, rightChip(2)},             // front right woofer
    {2706, 2586, {kDoorX[0], kDoorY[3]}, leftChip(3)},              // rear left tweeter
    {2708, 2588, {kDoorX[0], kDoorY[4]}, leftChip(4)},              // rear left mid-woofer
    {2709, 2589, {kDoorX[1], kDoorY[3]}, rightChip(3)},             // rear right tweeter
    {2711, 2591, {kDoorX[1], kDoorY[4]}, rightChip(4)},             // rear right mid-woofer
    {2712, 2592, {kMiddleX[0], kTrunkY}, {kChipColumns[0], kSubChipsY}},    // left subwoofer
    {2713, 2593, {kMiddleX[1], kTrunkY}, {kChipColumns[1], kSubChipsY}},    // subwoofer
    {2714, 2594, {kMiddleX[2], kTrunkY}, {kChipColumns[2], kSubChipsY}},    // right subwoofer
    {2715, 2595, {kMiddleX[1], kDashY}, {kChipColumns[1], kCentreChipsY}},  // centre mid-woofer
    {2716, 2596, {kMiddleX[2], kDashY}, {kChipColumns[2], kCentreChipsY}},  // centre full range
    {2717, 2597, {kMiddleX[0], kDashY}, {kChipColumns[0], kCentreChipsY}},  // centre tweeter
};

// Crossover rows (HZ, Oct, Type) and the two filter columns.
constexpr int kCrossoverTop = 362, kCrossoverStep = 24;
constexpr int kHighPassX = 994, kLowPassX = 1138, kCrossoverWidth = 124;
QRect crossover(int x, int row) { return QRect(x, kCrossoverTop + row * kCrossoverStep, kCrossoverWidth, 22); }

// System rows: VOL (with its slider under it), REM Delay, InPut, Noise.
constexpr int kSystemRowY[] = {462, 542, 592, 642};
constexpr int kSystemControlX = 1162, kSystemControlRight = 1262;
QRect system(int row, int w) { return QRect(kSystemControlX, kSystemRowY[row], w, 22); }

const std::map<int, QRect>& placedControls() {
  static const std::map<int, QRect> rects = {
      {1000, kGraph},
      {1368, kOutputPanel},
      {1003, QRect(398, 10, 116, 20)},  // preset name, between the subtitle and the tool row
      // Delay units under the car, left to right: centimetres, milliseconds,
      // inches, then the alignment from distances.
      {2286, QRect(990, 298, 62, 16)},
      {2285, QRect(1060, 298, 62, 16)},
      {2287, QRect(1130, 298, 62, 16)},
      {2288, QRect(1200, 296, 62, 20)},
      // Crossover: high-pass column and low-pass column.
      {5500, crossover(kHighPassX, 0)},
      {5511, crossover(kHighPassX, 1)},
      {5510, crossover(kHighPassX, 2)},
      {5502, crossover(kLowPassX, 0)},
      {5513, crossover(kLowPassX, 1)},
      {5512, crossover(kLowPassX, 2)},
      // System.
      {2225, system(0, 56)},
      {2280, QRect(kSystemControlRight - 44, kSystemRowY[0], 44, 22)},
      {2227, QRect(kSystemPanel.left() + 12, kSystemRowY[0] + 34, kSystemPanel.width() - 24, 18)},
      {5351, system(1, 56)},
      {2400, system(2, kSystemControlRight - kSystemControlX)},
      {2874, system(3, kSystemControlRight - kSystemControlX)},
  };
  return rects;
}

}  // namespace

QRect ChannelButton(int i) { return rowOfStrip(i, 0, kChannelRow, 76); }
QRect MuteButton(int i) { return rowOfStrip(i, 0, kToggleRow, 36); }
QRect PhaseButton(int i) { return rowOfStrip(i, 40, kToggleRow, 36); }
QRect GainSlider(int i) { return rowOfStrip(i, 0, kGainRow, kSliderWidth); }
QRect GainScale(int i) { return rowOfStrip(i, kSliderWidth + 1, kGainRow, kScaleWidth); }
QRect GainEdit(int i) {
  const int left = kSliderWidth + 1 + kScaleWidth;
  return QRect(column(i) + left, kGainRow.top + (kGainRow.height - kGainEditHeight) / 2, kGainEditWidth,
               kGainEditHeight);
}
QRect SpeakerTypeButton(int i) { return rowOfStrip(i, 0, kTypeRow, 76); }
QRect LineButton(int i) { return QRect(kCurveColumn.left() + 6, kCurveColumn.top() + 8 + i * 19, 16, 16); }
QRect LineLabel(int i) { return QRect(kCurveColumn.left() + 26, kCurveColumn.top() + 7 + i * 19, 40, 18); }

QRect CrossoverRowLabel(int row) { return QRect(kCrossoverPanel.left() + 12, kCrossoverTop + row * kCrossoverStep, 70, 22); }
QRect SystemRowLabel(int row) { return QRect(kSystemPanel.left() + 12, kSystemRowY[row], 74, 22); }

const std::vector<SpeakerSpot>& SpeakerSpots() { return kSpots; }

QRect SpeakerButton(const SpeakerSpot& spot) {
  const int r = kSpeakerMarkerSize / 2;
  return QRect(spot.centre - QPoint(r, r), QSize(kSpeakerMarkerSize, kSpeakerMarkerSize));
}

QRect DelayChip(const SpeakerSpot& spot) {
  return QRect(spot.chip, QSize(kChipLabelWidth + kChipEditWidth, kChipHeight));
}

QRect DelayEdit(const SpeakerSpot& spot) {
  return QRect(spot.chip + QPoint(kChipLabelWidth, 0), QSize(kChipEditWidth, kChipHeight));
}

QRect ControlRect(int id) {
  for (int i = 0; i < kChannels; ++i) {
    if (id == 6703 + i) return ChannelButton(i);
    if (id == 6050 + i) return MuteButton(i);
    if (id == 1944 + i) return PhaseButton(i);
    if (id == 8650 + i) return GainSlider(i);
    if (id == 8630 + i) return GainEdit(i);
    if (id == 3400 + i) return SpeakerTypeButton(i);
    if (id == 2103 + i) return LineButton(i);
    if (id == 2428 + i) return LineLabel(i);
  }
  for (const SpeakerSpot& s : kSpots) {
    if (id == s.buttonId) return SpeakerButton(s);
    if (id == s.delayEditId) return DelayEdit(s);
  }
  int x = 520;
  for (const ToolButton& b : ToolRow()) {
    if (b.id == id) return QRect(x, 8, b.width, 24);
    x += b.width + 6;
  }
  const auto& rects = placedControls();
  const auto it = rects.find(id);
  return it == rects.end() ? QRect() : it->second;
}

const std::vector<ToolButton>& ToolRow() {
  static const std::vector<ToolButton> row = {
      {2065, "菜单", "Menu", 78},         {3415, "音效", "Preset", 78},
      {3417, "类型复位", "Type Reset", 86}, {3418, "输入混合", "Input Mix", 86},
      {2247, "联调", "Link", 70},         {2331, "EQ复位", "EQ Reset", 78},
      {2388, "EQ操作", "EQ Tools", 78},    {1413, "连接", "Connect", 86},
      {2281, "", "", 24},                 {2282, "", "", 24},
  };
  return row;
}

}  // namespace app::layout
