// The form's edit loop without a device: selection, curve switches, speaker
// positions and delays, crossover limits, linked channels, language.

#include "tests/tuner/mainform/FormFixture.h"
#include "tuner/app/OutputDlg.h"
#include "tuner/app/OutputDlgLayout.h"
#include "tuner/model/ChannelEdits.h"
#include "tuner/platform/MenuLook.h"

#include <QMenu>
#include <QTimer>
#include "tuner/model/Globals.h"

using namespace app;

namespace {

// Started with no device; these tests check the form and model only.
class FormEditingTest : public FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    startOffline();
  }
  controls::XPButton* button(int id) { return control<controls::XPButton>(id); }
};

TEST_F(FormEditingTest, LineButtonsSwitchOtherChannelsCurvesOnly) {
  ASSERT_EQ(form().CurrentChannel(), 0);
  // For the current channel the button shows on even while IsCurveVisible(0) reports false.
  click(ids::kLine + 0);
  EXPECT_TRUE(button(ids::kLine + 0)->isOn()) << "the current channel's curve is always shown";
  EXPECT_FALSE(form().Graph()->IsCurveVisible(0));

  // Another channel's switch toggles its curve on each click.
  click(ids::kLine + 4);
  EXPECT_TRUE(form().Graph()->IsCurveVisible(4));
  EXPECT_TRUE(button(ids::kLine + 4)->isOn());
  click(ids::kLine + 4);
  EXPECT_FALSE(form().Graph()->IsCurveVisible(4));

  // Leaving a channel shows its own switch again.
  click(ids::kChannelButton + 2);
  // Changing channel moves the graph too, and turns off channel 0's line and channel buttons.
  EXPECT_EQ(form().CurrentChannel(), 2);
  EXPECT_EQ(form().Graph()->Channel(), 2);
  EXPECT_FALSE(button(ids::kLine + 0)->isOn());
  EXPECT_FALSE(button(ids::kChannelButton + 0)->isOn());
  EXPECT_TRUE(button(ids::kChannelButton + 2)->isOn());
}

TEST_F(FormEditingTest, SpeakerPositionButtonsSelectTheChannelThatDrivesThem) {
  // Pairs of (channel, speaker type); channels 1 and 3 share type 2, channels 6 and 4 carry types
  // 1 and 4.
  setTypes({{0, 0}, {1, 2}, {2, 0}, {3, 2}, {4, 4}, {5, 0}, {6, 1}, {7, 0}, {8, 0}, {9, 0}});
  // A position button is shown only for a type that some channel carries.
  EXPECT_TRUE(control(2702)->isVisible());
  EXPECT_FALSE(control(2706)->isVisible()) << "nobody drives the rear left tweeter";
  EXPECT_FALSE(control(2586)->isVisible());
  struct Case {
    int buttonId;
    int expect;
  } cases[] = {
      {2702, 3},  // two channels of type 2: the higher one
      {2700, 4},  // types 1 and 4: the lower one
      {2706, 4},  // a type nobody carries leaves the selection
  };
  // Order matters: the third case relies on the selection left at 4 by the second.
  for (const Case& c : cases) {
    click(c.buttonId);
    EXPECT_EQ(form().CurrentChannel(), c.expect) << c.buttonId;
  }
}

TEST_F(FormEditingTest, DelayEditSetsItsChannelAndSelectsIt) {
  setTypes({{0, 1}, {1, 7}, {2, 2}, {3, 8}});
  // Channel 1 has type 7, so edit 2583 sets its delay.
  type(2583, "1");  // front right tweeter, in milliseconds
  // A 1 ms entry is stored as 48 in the model.
  EXPECT_EQ(model().Out(1).Delay(), 48);
  EXPECT_EQ(form().CurrentChannel(), 1);

  // A unit change only redisplays the stored delay: 1 ms shows as 35 cm.
  click(ids::kUnitCm);
  EXPECT_EQ(form().DelayUnit(), kDelayCm);
  EXPECT_TRUE(control<controls::XPButton>(ids::kUnitCm)->isOn());
  EXPECT_FALSE(control<controls::XPButton>(ids::kUnitMs)->isOn());
  EXPECT_EQ(control<controls::NumEdit>(2583)->text(), "35") << "1 ms in centimetres";
}

TEST_F(FormEditingTest, CrossoverFrequenciesNeverCross) {
  // The low pass is set first; a high pass typed above it is clamped down to 3000, so both end
  // equal.
  type(ids::kLowPassEdit, "3000");
  type(ids::kHighPassEdit, "5000");
  EXPECT_EQ(model().Out(0).HighPass().Frequency(), 3000);
  EXPECT_EQ(model().Out(0).LowPass().Frequency(), 3000);
  EXPECT_EQ(control<controls::NumEdit>(ids::kHighPassEdit)->text(), "3000Hz");

  // The other way round: a low pass typed under the 1000 Hz high pass is raised to 1000.
  type(ids::kHighPassEdit, "1000");
  type(ids::kLowPassEdit, "200");
  EXPECT_EQ(model().Out(0).LowPass().Frequency(), 1000);
}

TEST_F(FormEditingTest, CrossoverEditsGoToTheWholeLinkGroup) {
  {
    LinkGuard hold(lock());
    // Going by the checks below, this puts channel 1 with channel 0.
    model().Groups().SetGroup(1, 0);
  }
  // Type, slope and frequency made on channel 0 all copy to channel 1, while channel 2 keeps its
  // starting 20 Hz.
  choose(ids::kHighPassType, 0);
  choose(ids::kHighPassSlope, 7);
  type(ids::kHighPassEdit, "80");
  for (int ch : {0, 1}) {
    EXPECT_EQ(model().Out(ch).HighPass().CrossoverType(), 0) << ch;
    EXPECT_EQ(model().Out(ch).HighPass().Slope(), 7) << ch;
    EXPECT_EQ(model().Out(ch).HighPass().Frequency(), 80) << ch;
  }
  EXPECT_EQ(model().Out(2).HighPass().Frequency(), 20) << "not linked";
}

TEST_F(FormEditingTest, GainOfAChannelLinkedWithTwoOthersMovesAllThreeSliders) {
  {
    LinkGuard hold(lock());
    // Channels 4 and 7 both join channel 2's group.
    model().Groups().SetGroup(4, 2);
    model().Groups().SetGroup(7, 2);
  }
  auto* slider = control<controls::BitmapSlider>(ids::kGainSlider + 2);
  // From the starting 60, one step gives 59 on every linked channel's model, slider and edit.
  QTest::keyClick(slider, Qt::Key_Down);  // one step toward the minimum
  drainEvents();
  for (int ch : {2, 4, 7}) {
    EXPECT_EQ(model().Out(ch).Gain(), 59) << ch;
    EXPECT_EQ(control<controls::BitmapSlider>(ids::kGainSlider + ch)->pos(), 59) << ch;
    EXPECT_EQ(control<controls::NumEdit>(ids::kGainEdit + ch)->getPos(), 59) << ch;
  }
  // Channel index 3 is not linked and stays at 60.
  EXPECT_EQ(control<controls::BitmapSlider>(ids::kGainSlider + 3)->pos(), 60);
  EXPECT_TRUE(control(ids::kGainEdit + 2)->hasFocus()) << "a moved slider hands the focus to its edit";

  // Typing OFF in an edit: the slider follows.
  type(ids::kGainEdit + 3, "OFF");
  EXPECT_EQ(model().Out(3).Gain(), 0);
  EXPECT_EQ(control<controls::BitmapSlider>(ids::kGainSlider + 3)->pos(), 0);
}

TEST_F(FormEditingTest, MutePhaseAndMasterSoundToggle) {
  click(ids::kMute + 5);
  // A mute button that is on means SoundOn is 0.
  EXPECT_EQ(model().Out(5).SoundOn(), 0);
  EXPECT_TRUE(control<controls::XPButton>(ids::kMute + 5)->isOn());
  click(ids::kPhase + 5);
  EXPECT_EQ(model().Out(5).Phase(), 1);
  // The master sound flips from whatever it starts at.
  const int sound = model().MasterSound();
  click(ids::kMasterSound);
  EXPECT_EQ(model().MasterSound(), sound ? 0 : 1);
}

TEST_F(FormEditingTest, LanguageSwitchKeepsEverySelectionAndValue) {
  setTypes({{0, 1}, {1, 7}});
  click(ids::kChannelButton + 1);
  choose(ids::kSource, 3);
  choose(ids::kNoiseGate, 5);
  choose(ids::kLowPassType, 2);
  click(ids::kUnitInch);
  type(ids::kHighPassEdit, "120");

  // The toggle redraws all texts; selections, the delay unit, edit values and the model must
  // survive it.
  view()->ToggleLanguage();
  EXPECT_FALSE(platform::isChinese());
  EXPECT_EQ(form().CurrentChannel(), 1);
  EXPECT_EQ(control<controls::ComBoxBtn>(ids::kSource)->getCurSel(), 3);
  EXPECT_EQ(control<controls::ComBoxBtn>(ids::kSource)->currentText(), "Optical");
  EXPECT_EQ(control<controls::ComBoxBtn>(ids::kNoiseGate)->currentText(), "Grade5");
  EXPECT_EQ(control<controls::ComBoxBtn>(ids::kLowPassType)->currentText(), "Butter_W");
  EXPECT_EQ(form().DelayUnit(), kDelayInch);
  EXPECT_EQ(control<controls::NumEdit>(ids::kHighPassEdit)->getPos(), 120);
  EXPECT_EQ(model().Source(), 3);

  view()->ToggleLanguage();
  // Toggling back gives the Chinese text for the same source entry.
  EXPECT_EQ(control<controls::ComBoxBtn>(ids::kSource)->currentText(), QString::fromUtf8("光纤"));
}

TEST_F(FormEditingTest, EnterAndEscapeCommitAndCloseNothing) {
  auto* edit = control<controls::NumEdit>(ids::kGainEdit + 6);
  edit->setFocus();
  ASSERT_TRUE(waitUntil([&] { return edit->hasFocus(); }));
  edit->selectAll();
  // Escape commits the typed -10 instead of dropping it: the gain goes from 60 to 50, the focus
  // moves to the view, and the window stays open.
  QTest::keyClicks(edit, "-10");
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_TRUE(view()->hasFocus());
  EXPECT_EQ(model().Out(6).Gain(), 50);
  EXPECT_TRUE(frame()->isVisible());
}

TEST_F(FormEditingTest, TabFromTheLastRightDelayGoesToTheOutputPanelFrame) {
  setTypes({{0, 9}});  // front right woofer: delay edit 2585
  auto* edit = control<controls::NumEdit>(ids::kDelayTabToFrame);
  ASSERT_TRUE(edit->isVisible());
  edit->setFocus();
  ASSERT_TRUE(waitUntil([&] { return edit->hasFocus(); }));
  // Tab from this edit leaves the ordinary tab order for the output panel's frame.
  QTest::keyClick(edit, Qt::Key_Tab);
  EXPECT_TRUE(form().OutputFrame()->hasFocus());
}

TEST_F(FormEditingTest, MenuLanguageEntrySwitchesTheLanguage) {
  // The menu entry toggles the language the same way ToggleLanguage does; noise gate entry 0 then
  // reads OFF.
  form().RunMenuCommand(kMenuLanguage);
  EXPECT_FALSE(platform::isChinese());
  EXPECT_EQ(control<controls::ComBoxBtn>(ids::kNoiseGate)->currentText(), "OFF");
  form().RunMenuCommand(kMenuLanguage);
  EXPECT_TRUE(platform::isChinese());
}

// The four slope buttons (the form's and the panel's high- and low-pass)
// say "off" in the language of the moment, in the list and once chosen.
TEST_F(FormEditingTest, SlopeListsSayOffInTheLanguageShown) {
  {
    LinkGuard hold(lock());
    // Slope index 8 is the last of the nine entries checked below.
    model().Out(0).HighPass().SetSlope(8, false);
    model().Out(0).LowPass().SetSlope(8, false);
  }
  // A refresh makes the slope buttons show the model's new values.
  form().RefreshAllControls();
  const std::vector<controls::ComBoxBtn*> slopes = {
      control<controls::ComBoxBtn>(ids::kHighPassSlope), control<controls::ComBoxBtn>(ids::kLowPassSlope),
      platform::findControl<controls::ComBoxBtn>(view()->OutputPanel(), app::outids::kHighPassSlope),
      platform::findControl<controls::ComBoxBtn>(view()->OutputPanel(), app::outids::kLowPassSlope)};
  const struct {
    bool chinese;
    const char* off;
  } kLanguages[] = {{false, "OFF"}, {true, "关闭"}};
  for (const auto& language : kLanguages) {
    // The language is switched only when it differs, so both passes run whatever language the test
    // starts in.
    if (platform::isChinese() != language.chinese) form().RunMenuCommand(kMenuLanguage);
    for (controls::ComBoxBtn* slope : slopes) {
      ASSERT_NE(slope, nullptr);
      ASSERT_EQ(slope->count(), 9);
      EXPECT_EQ(slope->entry(0), "6dB/Oct");
      EXPECT_EQ(slope->entry(8), QString::fromUtf8(language.off)) << platform::controlId(slope);
      EXPECT_EQ(slope->currentText(), QString::fromUtf8(language.off)) << platform::controlId(slope);
    }
  }
}

// The form's pop-up menus take the dialogs' dark look.
TEST_F(FormEditingTest, PopUpMenusTakeTheDarkLook) {
  for (int button : {ids::kMenu, ids::kPresetMenu}) {
    QString sheet;
    // The timer fires while the menu is open, copies its style sheet and closes it, so click()
    // returns with sheet already filled.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        look.stop();
        sheet = menu->styleSheet();
        menu->close();
      }
    });
    look.start(10);
    click(button);
    EXPECT_EQ(sheet, platform::look::menuStyleSheet()) << button;
  }
}

TEST_F(FormEditingTest, EditsWithoutADeviceMarkNothing) {
  // With no device, channel and crossover edits change the model but mark nothing pending.
  QTest::keyClick(control<controls::BitmapSlider>(ids::kGainSlider + 1), Qt::Key_Down);
  type(ids::kLowPassEdit, "8000");
  drainEvents();
  EXPECT_EQ(model().Out(1).Gain(), 59);
  EXPECT_FALSE(model().Out(1).IsPending(CKTV_OutData::kPendChannel));
  EXPECT_FALSE(model().Out(0).LowPass().IsPending());
  // The master volume slider marks its system item all the same.
  QTest::keyClick(control<controls::BitmapSlider>(ids::kVolumeSlider), Qt::Key_Right);
  drainEvents();
  // One Right step raises the master volume from 60 to 61.
  EXPECT_EQ(model().MasterVolume(), 61);
  EXPECT_TRUE(model().IsSystemPending(144));
}

TEST_F(FormEditingTest, ResetEqAsksFirst) {
  {
    LinkGuard hold(lock());
    // Gain code 260 reads back here as 6.0.
    model().Out(0).Band(10).SetGainCode(260, EditsAreMarked());
  }
  platform::MessageBoxRecorder answers(platform::IDCANCEL);
  click(ids::kResetEq);
  ASSERT_EQ(answers.texts().size(), 1);
  EXPECT_EQ(answers.texts()[0], QString::fromUtf8("是否恢复所有EQ的初始值"));
  // Cancel leaves the band untouched; the later OK resets it to gain 0 at 200 Hz.
  EXPECT_EQ(answers.shown()[0].defaultAnswer, platform::IDCANCEL) << "Enter does not reset";
  EXPECT_DOUBLE_EQ(model().Out(0).Band(10).Gain(), 6.0);
  answers.setAnswer(platform::IDOK);
  click(ids::kResetEq);
  EXPECT_DOUBLE_EQ(model().Out(0).Band(10).Gain(), 0.0);
  EXPECT_EQ(model().Out(0).Band(10).Frequency(), 200);
}

TEST_F(FormEditingTest, AllBypassRestoresEachBandsOwnState) {
  {
    LinkGuard hold(lock());
    // Band 3 is bypassed on its own and band 5 is given a gain, before all-bypass.
    model().Out(0).Band(3).Bypass(1);
    model().Out(0).Band(5).SetGainCode(260, EditsAreMarked());  // one band that sounds
  }
  // All-bypass bypasses all 31 bands.
  click(ids::kAllBypass);
  EXPECT_TRUE(control<controls::XPButton>(ids::kAllBypass)->isOn());
  for (int b = 0; b < 31; ++b) EXPECT_TRUE(model().Out(0).Band(b).IsBypassed()) << b;
  // A second click restores each band's earlier state: band 3 stays bypassed and band 4 does not.
  click(ids::kAllBypass);
  EXPECT_FALSE(control<controls::XPButton>(ids::kAllBypass)->isOn());
  EXPECT_TRUE(model().Out(0).Band(3).IsBypassed()) << "bypassed on its own before";
  EXPECT_FALSE(model().Out(0).Band(4).IsBypassed());
}

TEST_F(FormEditingTest, GraphEditsReachTheLinkGroupAndTheCrossoverEdits) {
  {
    LinkGuard hold(lock());
    model().Groups().SetGroup(3, 0);
    // As the graph's drags make them.
    edits::ChannelEdits e(model(), EditsAreMarked());
    e.SetCrossoverFrequency(edits::Surface::kGraph, 0, true, 150);
    e.DragBand(0, 12, 400, 280);
  }
  // The messages the graph sends after a drag: first the high pass, then band 12, for output
  // channel 0.
  platform::sendMessage(view(), graph::kMsgGraphChanged, graph::kHighPassIndex, graph::kOutputChannelCode + 0);
  platform::sendMessage(view(), graph::kMsgGraphChanged, 12, graph::kOutputChannelCode + 0);
  // The view shows the new high pass in the edit and copies both changes to grouped channel 3;
  // channel 4 is not grouped and keeps 20 Hz.
  EXPECT_EQ(control<controls::NumEdit>(ids::kHighPassEdit)->getPos(), 150);
  EXPECT_EQ(model().Out(3).HighPass().Frequency(), 150);
  EXPECT_DOUBLE_EQ(model().Out(3).Band(12).Gain(), 8.0);
  EXPECT_EQ(model().Out(3).Band(12).Frequency(), 400);
  EXPECT_EQ(model().Out(4).HighPass().Frequency(), 20);
}

}  // namespace
