// The form's channel set-up: the speaker-type menu, the type reset, the
// left/right link and the routing matrix, with the simulator behind them.

#include <QMenu>
#include <QTimer>

#include "tests/tuner/mainform/FormFixture.h"
#include "tuner/app/CH_Link_Dlg.h"
#include "tuner/app/ChannelSetupUi.h"
#include "tuner/app/LimiterDlg.h"
#include "tuner/app/SPEKDlg.h"
#include "tuner/app/SpeakerTypeMenu.h"
#include "tuner/model/ParamImage.h"

using namespace app;

namespace {

constexpr int kRoutingOffset = 264;  // the levels in the device's channel record

class ChannelSetupTest : public FormFixture {
 protected:
  app::ChannelSetupUi& setup() { return *view()->ChannelSetup(); }
  // The type menu of channel ch, answered with type t.
  void chooseType(int ch, int t) {
    setup().SetMenuRunner([t](QMenu& menu) { return app::FindTypeAction(&menu, t); });
    click(ids::kSpeakerType + ch);
    drainEvents();
  }
  void answerDialogs(int result) {
    setup().SetDialogRunner([result](QDialog&) { return result; });
  }
  // CH1's gain slider released at code (what its report does on the form).
  void moveGain(int code) {
    control<controls::BitmapSlider>(ids::kGainSlider)->setPos(code);
    platform::sendMessage(view(), 10450, ids::kGainSlider, code);
  }
  int simLevel(int ch, int input) { return sim().ChannelRecord(0, ch)[kRoutingOffset + input]; }
};

}  // namespace

TEST_F(ChannelSetupTest, TypeMenuGreysTheExcludedTypesAndATypeBringsItsDefaults) {
  startConnected();
  answerDialogs(app::SPEKDlg::kEmpty);
  click(ids::kTypeReset);
  drainEvents();
  ASSERT_TRUE(waitUntil([&] { return simLevel(0, 0) == 0 && sim().ChannelRecord(0, 4)[kRoutingOffset + 4] == 0; }));

  chooseType(0, 6);  // CH1: front left full range
  QMenu* menu = nullptr;
  setup().SetMenuRunner([&](QMenu& m) {
    menu = &m;
    EXPECT_FALSE(app::FindTypeAction(&m, 3)->isEnabled());
    EXPECT_FALSE(app::FindTypeAction(&m, 11)->isEnabled());
    EXPECT_TRUE(app::FindTypeAction(&m, 12)->isEnabled());
    EXPECT_TRUE(app::FindTypeAction(&m, 6)->isChecked());
    return nullptr;
  });
  click(ids::kSpeakerType + 1);
  drainEvents();
  EXPECT_NE(menu, nullptr);

  {
    LinkGuard hold(lock());
    EXPECT_EQ(model().SpeakerType(0), 6);
    EXPECT_EQ(model().Out(0).LowPass().Frequency(), 20000);
  }
  EXPECT_TRUE(waitUntil([&] { return simLevel(0, 0) == 100 && simLevel(0, 6) == 100; }))
      << "the mix of a front left speaker reaches the processor";
}

TEST_F(ChannelSetupTest, RoutingMatrixOpensOnceAndFollowsTypeChanges) {
  startOffline();
  answerDialogs(app::SPEKDlg::kEmpty);
  click(ids::kTypeReset);
  click(ids::kRouting);
  app::LimiterDlg* dlg = setup().Routing();
  ASSERT_NE(dlg, nullptr);
  click(ids::kRouting);
  EXPECT_EQ(setup().Routing(), dlg) << "a second open does nothing";
  EXPECT_EQ(platform::findControl(view(), ids::kSpeakerType + 2), control(ids::kSpeakerType + 2));
  EXPECT_NE(qobject_cast<QAbstractButton*>(platform::findControl(view(), ids::kSpeakerType)), nullptr)
      << "the matrix's edit 3400 is not found on the form";

  // Offline: the levels change, nothing is marked.
  platform::sendMessage(dlg, 10450, app::routingids::kSlider + app::routingids::Cell(2, 4), 0);
  dlg->Slider(2, 4)->setPos(55);
  platform::sendMessage(dlg, 10450, app::routingids::kSlider + app::routingids::Cell(2, 4), 55);
  {
    LinkGuard hold(lock());
    EXPECT_EQ(model().Out(2).RoutingLevel(4), 55);
    EXPECT_FALSE(model().AnyPending());
  }
  EXPECT_EQ(dlg->Edit(2, 4)->text(), "55");

  chooseType(2, 13);  // a rear left tweeter: its mix shows at once in the open matrix
  EXPECT_EQ(dlg->Slider(2, 2)->pos(), 100);
  EXPECT_EQ(dlg->Slider(2, 4)->pos(), 0);

  platform::findControl<QAbstractButton>(dlg, app::routingids::kClose)->click();
  ASSERT_TRUE(waitUntil([&] { return setup().Routing() == nullptr; }));
}

TEST_F(ChannelSetupTest, LinkCopiesLeftOverRightThenGainFollowsAndUnlinkFrees) {
  startConnected();
  answerDialogs(app::SPEKDlg::kEmpty);
  click(ids::kTypeReset);
  chooseType(0, 1);
  chooseType(1, 7);
  moveGain(48);

  answerDialogs(QDialog::Accepted);  // the link dialog, left to right chosen at start
  platform::MessageBoxRecorder boxes;
  click(ids::kLink);
  drainEvents();
  EXPECT_TRUE(boxes.texts().isEmpty());
  EXPECT_TRUE(form().IsLinkOn());
  EXPECT_FALSE(control<controls::XPButton>(ids::kSpeakerType)->isEnabled()) << "types cannot change while linked";
  {
    LinkGuard hold(lock());
    EXPECT_EQ(model().Out(1).Gain(), model().Out(0).Gain());
    EXPECT_EQ(model().Out(1).RoutingLevel(1), 100) << "CH2 keeps its right-side inputs";
    EXPECT_EQ(model().Out(1).RoutingLevel(0), 0);
  }
  moveGain(40);
  {
    LinkGuard hold(lock());
    EXPECT_EQ(model().Out(1).Gain(), 40) << "an edit of CH1 moves CH2";
  }

  click(ids::kLink);  // off
  EXPECT_FALSE(form().IsLinkOn());
  moveGain(30);
  LinkGuard hold(lock());
  EXPECT_EQ(model().Out(1).Gain(), 40) << "independent again";
  EXPECT_EQ(model().Out(0).Gain(), 30);
}

TEST_F(ChannelSetupTest, NoPairMeansNoLink) {
  startOffline();
  setTypes({{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}});
  answerDialogs(QDialog::Accepted);
  platform::MessageBoxRecorder boxes;
  click(ids::kLink);
  EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("无通道可以联调")});
  EXPECT_FALSE(form().IsLinkOn());
  platform::setChinese(false);
  click(ids::kLink);
  EXPECT_EQ(boxes.texts().last(), "No channels can be linked!");
}

// Enter in the type reset presses Exit: the types stay.
TEST_F(ChannelSetupTest, EnterInTheTypeResetChangesNothing) {
  startOffline();
  setTypes({{0, 1}, {1, 2}});
  setup().SetDialogRunner([](QDialog& dialog) {
    QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, Qt::Key_Return); });
    return dialog.exec();
  });
  click(ids::kTypeReset);
  drainEvents();
  EXPECT_EQ(model().SpeakerType(0), 1);
  EXPECT_EQ(model().SpeakerType(1), 2);
}
