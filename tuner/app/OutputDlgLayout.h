#pragma once
// Where everything sits on the output channel panel (frame 1368 of the main
// form, 1050 x 236 pixels), on one page: a row of the channel's own controls
// along the top (equaliser mode, reset, all-bypass, the panel's crossover,
// the channel gain and the limiter), and under it the band editor with a
// caption column and one column per band. The background and the panel both
// read this table, so the gain scale always stands where the sliders put
// their thumbs.

#include <QRect>
#include <QSize>

#include <vector>

namespace app::outlayout {

constexpr int kBands = 31;
constexpr QSize kPanelSize(1050, 236);

// Band editor: a caption column at the left, then one column per band.
constexpr int kLeft = 6;
constexpr int kCaptionWidth = 40;
constexpr int kColumnWidth = 32;
enum class Row { Number, Frequency, Q, Gain, Slider, Bypass };
QRect BandCell(int band, Row row);
QRect CaptionCell(Row row);
// The band editor's top edge, under the row of channel controls.
constexpr int kBandsTop = 30;

// Gain sliders: thumb size and the travel inside the slider's rectangle.
constexpr QSize kThumbSize(20, 9);
constexpr int kSliderWidth = 22;
constexpr int kGainMin = 0, kGainMax = 400, kGainZero = 200;
// The y of a gain position's thumb centre, in panel coordinates.
int GainY(int position);

// The row of channel controls: each control by id, and the captions that
// name them, grouped (equaliser, high-pass, low-pass, gain, limiter).
QRect ChannelControl(int controlId);
struct Caption {
  QRect rect;
  const char* zh;
  const char* en;
  bool heading;  // names a group (accent colour)
};
const std::vector<Caption>& ChannelCaptions();
// x of the thin rules between the groups.
const std::vector<int>& GroupRules();

}  // namespace app::outlayout
