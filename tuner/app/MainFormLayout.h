#pragma once
// Where everything sits on the 1280 x 686 main form, in pixels at 96 dpi:
// the panels the background draws and the place of every control the form
// creates, by control id. The background and the form both read this table,
// so the controls always land where the picture expects them.
//
// Three bands: the response graph and the car picture at the top, the
// channel strips and the crossover in the middle, the output channel panel
// (frame 1368, at its full 1050 x 236) beside the system column at the bottom.

#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

namespace app::layout {

constexpr int kFormWidth = 1280, kFormHeight = 686;
constexpr int kFrameWidth = 1284, kFrameHeight = 690;  // 2-pixel band cut away on every side
constexpr int kChannels = 10;

// Panels of the background.
constexpr QRect kHeader(0, 0, kFormWidth, 40);
constexpr QRect kOfflineNote(404, 9, 110, 22);        // "Offline" beside the title, left of the tool row
constexpr QRect kGraph(10, 48, 830, 220);             // response graph, static 1000
constexpr QRect kCurveColumn(844, 48, 68, 220);       // "Line" switches beside the graph
constexpr QRect kCarPanel(918, 48, 352, 282);         // car picture, delays and the unit buttons
constexpr QRect kChannelStrips(10, 276, 902, 160);    // CH1 ... CH10
constexpr QRect kCrossoverPanel(918, 338, 352, 98);   // HPF / LPF
constexpr QRect kOutputPanel(10, 444, 1050, 236);     // frame 1368 holding the output channel panel
constexpr QRect kSystemPanel(1068, 444, 202, 236);    // VOL, REM Delay, InPut, Noise

// Channel strip rows (left column of the strips holds their names).
constexpr int kStripLabelWidth = 70;
constexpr int kStripColumnWidth = 83;
struct StripRow {
  int top, height;
};
constexpr StripRow kChannelRow{282, 22}, kToggleRow{308, 20}, kGainRow{332, 72}, kTypeRow{408, 22};
QRect ChannelButton(int i);    // 6703 + i
QRect MuteButton(int i);       // 6050 + i
QRect PhaseButton(int i);      // 1944 + i
QRect GainSlider(int i);       // 8650 + i
QRect GainEdit(int i);         // 8630 + i
QRect GainScale(int i);        // the slider's "0" ... "-60" labels
QRect SpeakerTypeButton(int i);  // 3400 + i
QRect LineButton(int i);       // 2103 + i
QRect LineLabel(int i);        // 2428 + i

// Rows of the crossover and the system column, for their labels.
constexpr int kCrossoverRows = 3, kSystemRows = 4;
QRect CrossoverRowLabel(int row);
QRect SystemRowLabel(int row);

// A speaker position on the car picture, its delay edit and the label that
// names the speaker beside the edit.
struct SpeakerSpot {
  int buttonId;     // 2700 ... 2717
  int delayEditId;  // 2580 ... 2597
  QPoint centre;
  QPoint chip;      // top-left of the label and delay edit
};
constexpr int kSpeakerMarkerSize = 18;
constexpr int kChipLabelWidth = 66, kChipEditWidth = 42, kChipHeight = 18;
const std::vector<SpeakerSpot>& SpeakerSpots();
QRect SpeakerButton(const SpeakerSpot& spot);
QRect DelayEdit(const SpeakerSpot& spot);
// The label and the edit together: the chip drawn under both.
QRect DelayChip(const SpeakerSpot& spot);
// The car body on the picture.
constexpr QRect kCarBody(1040, 92, 108, 176);

// Any other control of the form by id; an empty rect for an id not placed here.
QRect ControlRect(int controlId);

// Control ids of the tool row, left to right, with their captions.
struct ToolButton {
  int id;
  const char* zh;
  const char* en;
  int width;
};
const std::vector<ToolButton>& ToolRow();

}  // namespace app::layout
