#include "tuner/app/CH_Link_Dlg.h"

#include <QPainter>

#include "tuner/app/AppResources.h"
#include "tuner/app/SkinArt.h"
#include "tuner/controls/XPButton.h"
#include "tuner/platform/Language.h"

namespace app {

namespace {
const QSize kLinkDialogSize(380, 190);
const QSize kChoiceSize(300, 28);
const QSize kLinkButtonSize(90, 28);
const QRect kGroupRect(20, 32, 340, 100);
}  // namespace

CH_Link_Dlg::CH_Link_Dlg(QWidget* parent)
    : MessageWindow(parent, Qt::Dialog | Qt::FramelessWindowHint),
      left_(new controls::XPButton(this, kFromLeft)),
      right_(new controls::XPButton(this, kFromRight)) {
  setFixedSize(kLinkDialogSize);
  setWindowTitle(platform::text2("声场联调", "Grouping of Front channel"));
  left_->setSkin(art::MakeXPSkin(kChoiceSize, platform::text2("从左复制到右", "Copy from left to right")));
  right_->setSkin(art::MakeXPSkin(kChoiceSize, platform::text2("从右复制到左", "Copy from right to left")));
  left_->setGeometry(QRect(QPoint(40, 58), kChoiceSize));
  right_->setGeometry(QRect(QPoint(40, 94), kChoiceSize));
  auto* ok = new controls::XPButton(this, kOk);
  auto* cancel = new controls::XPButton(this, kCancel);
  ok->setSkin(art::MakeXPSkin(kLinkButtonSize, platform::text2("确定", "OK")));
  cancel->setSkin(art::MakeXPSkin(kLinkButtonSize, platform::text2("取消", "Cancel")));
  ok->setGeometry(QRect(QPoint(90, 146), kLinkButtonSize));
  cancel->setGeometry(QRect(QPoint(200, 146), kLinkButtonSize));
  Messages().onCommand(kFromLeft, [this] { Choose(true); });
  Messages().onCommand(kFromRight, [this] { Choose(false); });
  Messages().onCommand(kOk, [this] { accept(); });
  Messages().onCommand(kCancel, [this] { reject(); });
  Choose(true);
}

void CH_Link_Dlg::Choose(bool fromLeft) {
  fromLeft_ = fromLeft;
  left_->setOn(fromLeft);
  right_->setOn(!fromLeft);
}

void CH_Link_Dlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), art::kPanel);
  p.setPen(art::kPanelEdge);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.drawRect(kGroupRect);
  p.setPen(art::kAccent);
  p.setFont(ArialPixels(14));
  p.drawText(QRect(10, 2, width() - 20, 24), Qt::AlignVCenter | Qt::AlignLeft, windowTitle());
  p.setPen(art::kLabel);
  p.setFont(ArialPixels(12));
  p.drawText(kGroupRect.adjusted(10, 4, -10, 0), Qt::AlignTop | Qt::AlignLeft,
             platform::text2("选择复制通道基准", "Select copy channel reference"));
}

}  // namespace app
