#include "tuner/platform/MenuLook.h"

#include <QAction>
#include <QColor>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>

#include "tuner/platform/DialogLook.h"

namespace platform::look {

namespace {

QString menuCss(QRgb colour) { return QColor(colour).name(); }

// Takes the release (or Enter, or Space) on a tickable entry: the entry
// toggles and the menu stays.
class TickWithoutClosing : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu) return false;
    const bool release = e->type() == QEvent::MouseButtonRelease;
    const bool key = e->type() == QEvent::KeyPress &&
                     (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return ||
                      static_cast<QKeyEvent*>(e)->key() == Qt::Key_Enter ||
                      static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space);
    if (!release && !key) return false;
    QAction* a = menu->activeAction();
    if (!a || !a->isCheckable() || !a->isEnabled()) return false;
    a->trigger();
    return true;
  }
};

}  // namespace

QString menuStyleSheet() {
  return QString(
             "QMenu { background: %1; color: %2; border: 1px solid %3; padding: 3px; }"
             "QMenu::item { padding: 4px 22px 4px 22px; background: transparent; }"
             "QMenu::item:selected { background: %4; color: black; }"
             "QMenu::item:disabled { color: %5; }"
             "QMenu::separator { height: 1px; background: %3; margin: 3px 6px; }"
             "QMenu::indicator { width: 12px; height: 12px; left: 5px; }"
             "QMenu::indicator:checked { background: %4; border: 1px solid %2; }"
             "QMenu::indicator:unchecked { background: transparent; border: 1px solid %3; }")
      .arg(menuCss(kPanel), menuCss(kLabel), menuCss(kPanelEdge), menuCss(kAccent), menuCss(kDimLabel));
}

void applyMenuLook(QMenu* menu) { menu->setStyleSheet(menuStyleSheet()); }

void keepOpenWhileTicking(QMenu* menu) { menu->installEventFilter(new TickWithoutClosing(menu)); }

}  // namespace platform::look
