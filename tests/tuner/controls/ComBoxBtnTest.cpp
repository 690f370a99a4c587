#include "tests/tuner/controls/ControlsFixture.h"
#include "tuner/controls/ComBoxBtn.h"
#include "tuner/controls/ControlMessages.h"
#include "tuner/controls/DropBtn.h"
#include "tuner/controls/DropPlacement.h"

#include <QGuiApplication>
#include <QScreen>

using namespace controls;

namespace {

class ComBoxBtnTest : public ControlsFixture {
 protected:
  ComBoxBtn box{&form, 2400};
  void SetUp() override {
    ControlsFixture::SetUp();
    box.setGeometry(10, 10, 100, 22);
    box.setEntries({"High level", "RCA", "Bluetooth", "Optical", "Coaxial", "Player"});
    box.setCurSel(1);
    box.show();
  }
  std::vector<int> chosen() {
    drainEvents();
    std::vector<int> out;
    for (const auto& m : form.only(kMsgDropChoice)) {
      EXPECT_EQ(m.wParam, 2400);
      out.push_back(int(m.lParam));
    }
    return out;
  }
};

}  // namespace

TEST_F(ComBoxBtnTest, TheWheelSelectsNeighboursAndStopsAtBothEnds) {
  wheel(&box, 3);  // away from the user: toward the first entry
  EXPECT_EQ(box.getCurSel(), 0);
  wheel(&box, -9);
  EXPECT_EQ(box.getCurSel(), 5);
  EXPECT_EQ(box.currentText(), "Player");
  EXPECT_EQ(chosen(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(ComBoxBtnTest, ChoosingFromTheListReportsTheEntry) {
  QTest::mouseClick(&box, Qt::LeftButton);
  DropBtn* list = box.dropList();
  ASSERT_TRUE(list->isVisible());
  EXPECT_EQ(list->geometry().topLeft(), box.mapToGlobal(QPoint(0, box.height())));
  const QPoint fourth(20, 1 + 3 * list->rowHeight() + 2);
  QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, fourth);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(chosen(), std::vector<int>{3});
  EXPECT_EQ(box.currentText(), "Optical");

  box.showDropList();
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(chosen(), std::vector<int>{3}) << "closing without a choice reports nothing";
}

// On a 1366 x 768 laptop (a 40-pixel panel at the bottom) the form's lists
// near its bottom edge open upwards; a list with room nowhere is moved onto
// the screen.
TEST(DropPlacement, TheListStaysOnTheScreen) {
  const QRect laptop(0, 0, 1366, 728);
  const QSize nineRows(120, 9 * 20 + 2);
  struct Case {
    const char* what;
    QRect anchor;
    QSize list;
    QRect screen;
    QRect placed;
  };
  const Case cases[] = {
      {"room below", QRect(300, 100, 120, 22), nineRows, laptop, QRect(300, 122, 120, 182)},
      {"noise gate near the bottom: upwards", QRect(1100, 640, 120, 22), nineRows, laptop, QRect(1100, 458, 120, 182)},
      {"just fits below", QRect(10, 524, 120, 22), nineRows, laptop, QRect(10, 546, 120, 182)},
      {"right edge: shifted left", QRect(1300, 100, 120, 22), nineRows, laptop, QRect(1246, 122, 120, 182)},
      {"room nowhere: the larger side, moved on", QRect(10, 300, 120, 22), QSize(120, 500), laptop,
       QRect(10, 228, 120, 500)},
      {"taller than the screen: cut", QRect(10, 300, 120, 22), QSize(120, 900), laptop, QRect(10, 0, 120, 728)},
      {"a second screen to the right", QRect(1500, 700, 120, 22), nineRows, QRect(1366, 0, 1920, 1080),
       QRect(1500, 722, 120, 182)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlaceDropList(c.anchor, c.list, c.screen), c.placed) << c.what;
  }
}

TEST_F(ComBoxBtnTest, AListAtTheBottomOfTheScreenOpensUpwards) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  auto* top = new QWidget(nullptr);
  auto* low = new ComBoxBtn(top, 2401);
  low->setGeometry(0, 0, 100, 22);
  low->setEntries({"0", "1", "2", "3", "4", "5", "6", "7", "8"});
  top->setGeometry(screen.left() + 20, screen.bottom() - 30, 100, 22);
  top->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
  low->showDropList();
  DropBtn* list = low->dropList();
  ASSERT_TRUE(list->isVisible());
  EXPECT_TRUE(screen.contains(list->geometry())) << "every entry on the screen";
  EXPECT_EQ(list->geometry().bottom() + 1, low->mapToGlobal(QPoint(0, 0)).y()) << "right above the button";
  list->close();
  delete top;
}
