#include "tuner/app/SPEKDlg.h"

#include <QKeyEvent>
#include <QPainter>

#include "tuner/app/AppResources.h"
#include "tuner/app/SkinArt.h"
#include "tuner/controls/XPButton.h"
#include "tuner/platform/Language.h"

namespace app {

namespace {
const QSize kSize(360, 150);
const QSize kButtonSize(90, 28);
const QRect kQuestionRect(0, 24, 360, 50);
}  // namespace

SPEKDlg::SPEKDlg(QWidget* parent) : MessageWindow(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setFixedSize(kSize);
  setWindowTitle(platform::text2("通道类型", "Channel Type"));
  const struct {
    int id;
    const char* zh;
    const char* en;
    int result;
  } buttons[] = {{kDefaultButton, "默认", "Default", kDefault},
                 {kEmptyButton, "清空", "Empty", kEmpty},
                 {kExitButton, "退出", "Exit", kExit}};
  int x = 30;
  for (const auto& b : buttons) {
    auto* button = new controls::XPButton(this, b.id);
    button->setSkin(art::MakeXPSkin(kButtonSize, platform::text2(b.zh, b.en)));
    button->setGeometry(QRect(QPoint(x, 100), kButtonSize));
    x += kButtonSize.width() + 15;
    const int result = b.result;
    Messages().onCommand(b.id, [this, result] { done(result); });
    if (b.result == kExit) button->setFocus();
  }
}

void SPEKDlg::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return done(kExit);
  MessageWindow::keyPressEvent(e);
}

QString SPEKDlg::Question() const { return platform::text2("是否清除通道类型?", "Clear all channel types?"); }

// A plain dark picture with the title and the question in white.
void SPEKDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), art::kPanel);
  p.setPen(art::kPanelEdge);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.setPen(art::kAccent);
  p.setFont(ArialPixels(14));
  p.drawText(QRect(10, 2, width() - 20, 22), Qt::AlignVCenter | Qt::AlignLeft, windowTitle());
  p.setPen(Qt::white);
  p.setFont(ArialPixels(20));
  p.drawText(kQuestionRect, Qt::AlignCenter, Question());
}

}  // namespace app
