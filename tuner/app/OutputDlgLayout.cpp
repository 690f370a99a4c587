#include "tuner/app/OutputDlgLayout.h"

#include <cmath>
#include <map>

namespace app::outlayout {

namespace {

struct RowSpan {
  int top, height;
};

RowSpan Span(Row row) {
  switch (row) {
    case Row::Number: return {33, 13};
    case Row::Frequency: return {47, 15};
    case Row::Q: return {63, 15};
    case Row::Gain: return {79, 15};
    case Row::Slider: return {97, 120};
    case Row::Bypass: return {219, 14};
  }
  return {0, 0};
}

// The row of channel controls, left to right: a control (id) or a caption
// (id 0), its width and the gap before it; a group starts with a rule.
struct Item {
  int id;
  int width;
  int gap;
  const char* zh = nullptr;
  const char* en = nullptr;
  bool heading = false;
};
constexpr int kRowTop = 5, kRowHeight = 20, kGroupGap = 8;
const Item kRow[] = {
    {5686, 44, 0},
    {5687, 48, 3},
    {1976, 76, 3},
    {0, 26, kGroupGap, "高通", "HPF", true},
    {1001, 68, 2},
    {1014, 72, 2},
    {1004, 52, 2},
    {0, 26, kGroupGap, "低通", "LPF", true},
    {1013, 68, 2},
    {1015, 72, 2},
    {1005, 52, 2},
    {0, 26, kGroupGap, "增益", "Gain", true},
    {1625, 44, 2},
    {0, 48, kGroupGap, "门限", "Threshold", true},
    {1010, 54, 2},
    {0, 34, 6, "启动", "Attack"},
    {1609, 42, 2},
    {0, 40, 6, "释放", "Release"},
    {1614, 74, 2},
};

template <typename Fn>
void walkRow(Fn fn) {
  int x = kLeft;
  for (const Item& item : kRow) {
    x += item.gap;
    fn(item, QRect(x, kRowTop, item.width, kRowHeight));
    x += item.width;
  }
}

}  // namespace

QRect BandCell(int band, Row row) {
  const RowSpan s = Span(row);
  const int left = kLeft + kCaptionWidth + band * kColumnWidth;
  if (row == Row::Slider) return QRect(left + (kColumnWidth - kSliderWidth) / 2, s.top, kSliderWidth, s.height);
  if (row == Row::Bypass) return QRect(left + 3, s.top, kColumnWidth - 6, s.height);
  return QRect(left, s.top, kColumnWidth, s.height);
}

QRect CaptionCell(Row row) {
  const RowSpan s = Span(row);
  return QRect(kLeft, s.top, kCaptionWidth - 2, s.height);
}

int GainY(int position) {
  const RowSpan s = Span(Row::Slider);
  const int travel = s.height - kThumbSize.height();
  // The slider's maximum is at the top; its centre formula is the slider's own.
  return s.top + kThumbSize.height() / 2 +
         static_cast<int>(std::lround(double(kGainMax - position) * travel / (kGainMax - kGainMin)));
}

QRect ChannelControl(int controlId) {
  // 1870 is the hidden twin of 1976 and takes its place.
  if (controlId == 1870) controlId = 1976;
  QRect found;
  walkRow([&](const Item& item, const QRect& r) {
    if (item.id == controlId && item.id != 0) found = r;
  });
  return found;
}

const std::vector<Caption>& ChannelCaptions() {
  static const std::vector<Caption> captions = [] {
    std::vector<Caption> list;
    walkRow([&](const Item& item, const QRect& r) {
      if (item.id == 0) list.push_back({r, item.zh, item.en, item.heading});
    });
    return list;
  }();
  return captions;
}

const std::vector<int>& GroupRules() {
  static const std::vector<int> rules = [] {
    std::vector<int> list;
    walkRow([&](const Item& item, const QRect& r) {
      if (item.gap == kGroupGap) list.push_back(r.left() - kGroupGap / 2);
    });
    return list;
  }();
  return rules;
}

}  // namespace app::outlayout
