#include "tuner/app/OutputDlgArt.h"

#include <QLinearGradient>
#include <QPainter>

#include "tuner/app/AppResources.h"
#include "tuner/app/OutputDlgLayout.h"
#include "tuner/app/SkinArt.h"

namespace app::art {

namespace {

namespace ol = outlayout;

QString pick(bool chinese, const char* zh, const char* en) { return QString::fromUtf8(chinese ? zh : en); }

void fillPanel(QPainter& p, const QRect& r) {
  QLinearGradient fill(r.topLeft(), r.bottomLeft());
  fill.setColorAt(0, kPanel.lighter(112));
  fill.setColorAt(1, kPanel.darker(115));
  p.fillRect(r, fill);
}

void text(QPainter& p, const QRect& r, const QString& s, int px, QColor colour, int align) {
  p.setFont(ArialPixels(px));
  p.setPen(colour);
  p.drawText(r, align, s);
}

void paintBands(QPainter& p, bool chinese) {
  // Alternate column shading, so each band reads as one column.
  for (int b = 0; b < ol::kBands; b += 2) {
    const QRect top = ol::BandCell(b, ol::Row::Number);
    p.fillRect(QRect(top.left(), ol::kBandsTop, ol::kColumnWidth, ol::kPanelSize.height() - ol::kBandsTop - 1),
               QColor(255, 255, 255, 9));
  }
  // Boxes under the three numeric rows.
  for (ol::Row row : {ol::Row::Frequency, ol::Row::Q, ol::Row::Gain}) {
    for (int b = 0; b < ol::kBands; ++b) {
      const QRect box = ol::BandCell(b, row).adjusted(1, 0, -1, -1);
      p.fillRect(box, QColor(6, 7, 9, 170));
      p.setPen(QColor(64, 71, 86, 160));
      p.drawLine(box.bottomLeft(), box.bottomRight());
    }
  }
  const int left = Qt::AlignLeft | Qt::AlignVCenter;
  const struct {
    ol::Row row;
    const char* zh;
    const char* en;
  } captions[] = {{ol::Row::Number, "频段", "Band"},
                  {ol::Row::Frequency, "频率", "HZ"},
                  {ol::Row::Q, "带宽", "Q"},
                  {ol::Row::Gain, "增益", "Gain"}};
  for (const auto& c : captions) {
    text(p, ol::CaptionCell(c.row).adjusted(3, 0, 0, 0), pick(chinese, c.zh, c.en), 10, kLabel, left);
  }
  // The gain scale: 20 at the slider's top, -20 at its bottom, a faint mark every 5 dB.
  const QRect caption = ol::CaptionCell(ol::Row::Slider);
  const int right = ol::BandCell(ol::kBands - 1, ol::Row::Number).right();
  for (int db = 20; db >= -20; db -= 5) {
    const int y = ol::GainY(ol::kGainZero + db * 10);
    const bool labelled = db % 10 == 0;
    if (labelled) {
      text(p, QRect(caption.left(), y - 6, caption.width() - 6, 12), QString::number(db), 10,
           db == 0 ? kAccent : kDimLabel, Qt::AlignRight | Qt::AlignVCenter);
    }
    p.setPen(db == 0 ? QColor(255, 150, 28, 90) : QColor(255, 255, 255, labelled ? 22 : 10));
    p.drawLine(caption.right() - 4, y, right, y);
  }
}

void paintChannelRow(QPainter& p, bool chinese) {
  for (const ol::Caption& c : ol::ChannelCaptions()) {
    text(p, c.rect, pick(chinese, c.zh, c.en), c.heading ? 11 : 10, c.heading ? kAccent : kDimLabel,
         Qt::AlignCenter);
  }
  p.setPen(QColor(255, 255, 255, 24));
  for (int x : ol::GroupRules()) p.drawLine(x, 6, x, ol::kBandsTop - 6);
  // Wells under the numeric edits of the row.
  for (int id : {1004, 1005, 1625, 1010, 1609}) p.fillRect(ol::ChannelControl(id), QColor(6, 7, 9, 170));
  // The row's lower edge.
  p.setPen(QColor(0, 0, 0, 110));
  p.drawLine(1, ol::kBandsTop - 1, ol::kPanelSize.width() - 2, ol::kBandsTop - 1);
  p.setPen(QColor(255, 255, 255, 16));
  p.drawLine(1, ol::kBandsTop, ol::kPanelSize.width() - 2, ol::kBandsTop);
}

}  // namespace

QPixmap OutputPanelBackground(bool chinese) {
  QPixmap pix(ol::kPanelSize);
  QPainter p(&pix);
  fillPanel(p, pix.rect());
  paintChannelRow(p, chinese);
  paintBands(p, chinese);
  p.setPen(kPanelEdge);
  p.drawRect(pix.rect().adjusted(0, 0, -1, -1));
  return pix;
}

controls::XPSkin BandBypassSkin(QSize size) { return MakeXPSkin(size, "BY"); }

}  // namespace app::art
