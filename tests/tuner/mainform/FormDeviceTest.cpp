// The form against the built-in processor simulator: edits reach the
// processor, system items go at once, the processor's own changes reach the
// form, unconnected edits give way to the read-back, connect and close.

#include <mutex>

#include "tests/tuner/mainform/FormFixture.h"
#include "tuner/model/Globals.h"
#include "tuner/platform/FileDialog.h"
#include "tuner/protocol/Frame.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>

using namespace app;

namespace {

class FormDeviceTest : public FormFixture {
 protected:
  // Each test starts already connected with the read-back done; the observer is installed
  // afterwards, so writes made while connecting are never recorded.
  void SetUp() override {
    FormFixture::SetUp();
    startConnected();
    // The observer runs on the link's thread, hence the lock; it keeps only the item numbers of
    // system writes.
    sim().SetCommandObserver([this](const protocol::Command& c) {
      std::lock_guard<std::mutex> hold(writesLock);
      if (c.operation == protocol::kWrite && c.type == protocol::kSystem) systemWrites.push_back(c.item);
    });
  }
  // Removes the observer so the link thread never calls back into a fixture whose mutex and vector
  // are gone; each pointer is checked first, in case the view, link or simulator is already
  // absent.
  void TearDown() override {
    if (view() && view()->Link() && view()->Link()->Simulator()) sim().SetCommandObserver(nullptr);
  }
  // Builds the simulator's stored gain for channel index ch in record slot 0 from bytes 250 (low)
  // and 251 (high); bytes 59 and 0 give 59.
  int simGain(int ch) {
    const auto rec = sim().ChannelRecord(0, ch);
    return rec[250] | (rec[251] << 8);
  }
  // The test thread polls this inside waitUntil while the link thread appends, so both sides take
  // writesLock.
  bool sawSystemWrite(int item) {
    std::lock_guard<std::mutex> hold(writesLock);
    return std::find(systemWrites.begin(), systemWrites.end(), item) != systemWrites.end();
  }

  // Offline, with CH5's gain one step down on the form only.
  void editOffline() {
    // While connected, the connect button toggles the link off; nothing is sent while offline.
    click(ids::kConnect);  // disconnect
    ASSERT_FALSE(form().IsConnected());
    // Index 4 is CH5; one Down step lowers its gain by one code.
    QTest::keyClick(control<controls::BitmapSlider>(ids::kGainSlider + 4), Qt::Key_Down);
    drainEvents();
  }

  std::mutex writesLock;
  std::vector<int> systemWrites;  // written on the link's thread
};

TEST_F(FormDeviceTest, EditsOnTheFormReachTheProcessor) {
  // One step down on CH3; the 59 waited for below is one code under the simulator's starting gain.
  QTest::keyClick(control<controls::BitmapSlider>(ids::kGainSlider + 2), Qt::Key_Down);
  click(ids::kPhase + 2);
  // Writes reach the simulator on the link's thread, so every device-side check polls instead of
  // reading once.
  EXPECT_TRUE(waitUntil([&] { return simGain(2) == 59; }));
  EXPECT_TRUE(waitUntil([&] { return sim().ChannelRecord(0, 2)[249] == 1; }));

  // The source is checked in byte 0 of the simulator's system head.
  choose(ids::kSource, 4);  // pushed at once
  EXPECT_TRUE(waitUntil([&] { return sim().SystemHead()[0] == 4; }));
  // The noise gate is checked by the item number the observer saw being written, not by reading
  // the value back.
  choose(ids::kNoiseGate, 2);
  EXPECT_TRUE(waitUntil([&] { return sawSystemWrite(150); }));
}

TEST_F(FormDeviceTest, ProcessorStatusChangesMoveTheForm) {
  // A change made by the processor itself, with no user action; the form must follow by polling
  // the device.
  sim().SetStatus(100, 1, 2);
  EXPECT_TRUE(waitUntil([&] { return control<controls::BitmapSlider>(ids::kVolumeSlider)->pos() == 100; }));
  EXPECT_EQ(control<controls::NumEdit>(ids::kVolumeEdit)->getPos(), 100);
  EXPECT_TRUE(waitUntil([&] { return control<controls::ComBoxBtn>(ids::kSource)->getCurSel() == 2; }));
  // Same volume and source with the middle value at 0 turns the master sound button off.
  sim().SetStatus(100, 0, 2);
  EXPECT_TRUE(waitUntil([&] { return !control<controls::XPButton>(ids::kMasterSound)->isOn(); }));
}

// Offline edits: Connect asks whose settings win, naming what a read-back
// would replace; Cancel stays offline, Read takes the processor's, Send puts
// the form's on the processor.
TEST_F(FormDeviceTest, ConnectWithOfflineEditsAsksWhoseSettingsWin) {
  // English, so the item names in the box text can be matched below.
  platform::setChinese(false);
  const int deviceGain = simGain(4);
  click(ids::kConnect);  // disconnect
  ASSERT_FALSE(form().IsConnected());
  EXPECT_FALSE(control<controls::XPButton>(ids::kConnect)->isOn());

  // Every box is answered Cancel, yet none is expected here: nothing was edited offline.
  platform::MessageBoxRecorder boxes(platform::IDCANCEL);
  click(ids::kConnect);
  EXPECT_TRUE(boxes.shown().empty()) << "nothing changed offline: nothing to ask";
  ASSERT_TRUE(waitUntil([] { return g_bConnected.load() == 1; }));
  // Back offline to make the edits the following cases ask about.
  click(ids::kConnect);

  QTest::keyClick(control<controls::BitmapSlider>(ids::kGainSlider + 4), Qt::Key_Down);
  drainEvents();
  // Offline, a channel edit changes the model but sets no pending mark, so connecting would not
  // send it on its own.
  EXPECT_EQ(model().Out(4).Gain(), deviceGain - 1);
  EXPECT_FALSE(model().Out(4).IsPending(CKTV_OutData::kPendChannel));
  QTest::keyClick(control<controls::BitmapSlider>(ids::kVolumeSlider), Qt::Key_Right);
  drainEvents();
  // The master volume still marks its system item, as it also does with no device in
  // FormEditingTest.
  EXPECT_TRUE(model().IsSystemPending(144));

  // One answer to the send/read/cancel box: whether the form ends up connected, and CH5's gain
  // expected afterwards on both model and slider.
  struct Case {
    int answer;
    bool connects;
    int gainAfter;
  };
  // Order matters: Cancel keeps the offline edit (deviceGain - 1) and stays offline, then IDNO
  // connects and reads the processor's gain back over the edit; the box is asked once per click.
  for (const Case& c : {Case{platform::IDCANCEL, false, deviceGain - 1}, Case{platform::IDNO, true, deviceGain}}) {
    SCOPED_TRACE(c.answer);
    boxes.setAnswer(c.answer);
    const size_t asked = boxes.shown().size();
    click(ids::kConnect);
    ASSERT_EQ(boxes.shown().size(), asked + 1);
    const platform::MessageBoxRequest& q = boxes.shown().back();
    EXPECT_EQ(q.buttons, platform::MessageButtons::SendReadCancel);
    EXPECT_EQ(q.defaultAnswer, platform::IDCANCEL);
    // Edited items are listed one per line, channels counted from 1, so index 4 shows as CH5.
    EXPECT_TRUE(q.text.contains("CH5: gain\nmaster volume")) << q.text.toStdString();
    if (c.connects) ASSERT_TRUE(waitUntil([] { return g_bConnected.load() == 1; }));
    EXPECT_EQ(form().IsConnected(), c.connects);
    EXPECT_EQ(control<controls::XPButton>(ids::kConnect)->isOn(), c.connects);
    EXPECT_EQ(model().Out(4).Gain(), c.gainAfter);
    EXPECT_EQ(control<controls::BitmapSlider>(ids::kGainSlider + 4)->pos(), c.gainAfter);
  }
  // Although the read-back replaced the channel edit, the master volume's pending mark is still
  // written once connected.
  EXPECT_TRUE(waitUntil([&] { return sawSystemWrite(144); })) << "the slider's mark goes out on the first pull";

  // After the read-back the model holds the processor's values, so gain3 is the device's CH3 gain.
  click(ids::kConnect);  // offline again; the processor's values are on the form
  const int gain3 = model().Out(2).Gain();
  QTest::keyClick(control<controls::BitmapSlider>(ids::kGainSlider + 2), Qt::Key_Down);
  click(ids::kPhase + 7);
  drainEvents();
  // IDYES sends: the form's CH3 gain and CH8 phase (index 7) must arrive on the simulator, and the
  // slider keeps the form's value.
  boxes.setAnswer(platform::IDYES);
  click(ids::kConnect);
  EXPECT_TRUE(boxes.shown().back().text.contains("CH3: gain\nCH8: phase")) << boxes.texts().last().toStdString();
  ASSERT_TRUE(waitUntil([] { return g_bConnected.load() == 1; }));
  EXPECT_TRUE(waitUntil([&] { return simGain(2) == gain3 - 1; })) << "the form's gain was sent";
  EXPECT_TRUE(waitUntil([&] { return sim().ChannelRecord(0, 7)[249] == 1; }));
  EXPECT_EQ(control<controls::BitmapSlider>(ids::kGainSlider + 2)->pos(), gain3 - 1);

  // A disconnect and reconnect after sending asks nothing, because the sent values count as the
  // processor's.
  const size_t asked = boxes.shown().size();
  click(ids::kConnect);
  click(ids::kConnect);
  EXPECT_EQ(boxes.shown().size(), asked) << "what was sent is the processor's now";
  ASSERT_TRUE(waitUntil([] { return g_bConnected.load() == 1; }));
}

TEST_F(FormDeviceTest, ResetEqSendsTheChannelWhole) {
  {
    // Edited under the link lock and marked, so the link sends the band as it would a form edit.
    LinkGuard hold(lock());
    model().Out(0).Band(5).SetGainCode(300, EditsAreMarked());
  }
  // Waits until band 5's two bytes (8 bytes per band, low byte at offset 2) show the sent change,
  // so the reset starts from a changed band.
  ASSERT_TRUE(waitUntil([&] {
    const auto rec = sim().ChannelRecord(0, 0);
    return (rec[5 * 8 + 2] | (rec[5 * 8 + 3] << 8)) == 700;
  }));
  // OK confirms the reset question that FormEditingTest checks.
  platform::MessageBoxRecorder answers(platform::IDOK);
  click(ids::kResetEq);
  // The reset must send the channel whole: the band's bytes change again and byte 248 is set as
  // well.
  EXPECT_TRUE(waitUntil([&] {
    const auto rec = sim().ChannelRecord(0, 0);
    return (rec[5 * 8 + 2] | (rec[5 * 8 + 3] << 8)) == 600 && rec[248] == 1;
  })) << "reset band sent, the channel audible again";
}

TEST_F(FormDeviceTest, ALostDeviceShowsTheNoticeAndTheConnectButtonGoesOff) {
  platform::MessageBoxRecorder boxes;
  // An edit made just before the device goes away; the form and model must keep it.
  QTest::keyClick(control<controls::BitmapSlider>(ids::kGainSlider + 1), Qt::Key_Down);
  sim().Unplug();
  // Noticing the lost device can take a while, so this waits up to 30 s rather than the default.
  ASSERT_TRUE(waitUntil([&] { return !boxes.shown().empty(); }, 30000));
  // The notice is in Chinese because FormFixture::SetUp selects Chinese.
  EXPECT_EQ(boxes.texts().first(), QString::fromUtf8("无法连接设备"));
  EXPECT_FALSE(control<controls::XPButton>(ids::kConnect)->isOn());
  EXPECT_EQ(model().Out(1).Gain(), 59) << "the form and the model keep their values";
  EXPECT_EQ(control<controls::BitmapSlider>(ids::kGainSlider + 1)->pos(), 59);
}

// Nothing on this machine's USB is a processor: Connect says so, in both languages.
TEST_F(FormFixture, ConnectWithoutAProcessorSaysNoneWasFoundOnUsb) {
  // The plain fixture with no simulator; the test relies on no processor being on this machine's
  // USB.
  startOffline();
  platform::MessageBoxRecorder boxes;
  click(ids::kConnect);
  // One box per click, Chinese first and then English after the toggle.
  view()->ToggleLanguage();
  click(ids::kConnect);
  EXPECT_EQ(boxes.texts(), (QStringList{QString::fromUtf8("USB 上未找到处理器"), "no processor found on USB"}));
  EXPECT_FALSE(control<controls::XPButton>(ids::kConnect)->isOn());
}

TEST_F(FormDeviceTest, PresetNameGoesToTheHiddenNameControls) {
  form().ShowPresetName("Evening drive with bass");
  // The name is cut to what fits; "Evening drive" is 13 ASCII characters.
  EXPECT_EQ(control<QLineEdit>(1002)->text(), "Evening drive");
  EXPECT_EQ(control<QLabel>(2284)->text(), "TARN 770:Evening drive");
  // The controls stay hidden; they hold the text even so.
  EXPECT_FALSE(control(1002)->isVisible());
  // 13 bytes in the processor's code page: six whole Chinese characters.
  form().ShowPresetName(QString::fromUtf8("低音炮的设置一二"));
  // The cut drops the last two characters whole instead of leaving part of one.
  EXPECT_EQ(control<QLineEdit>(1002)->text(), QString::fromUtf8("低音炮的设置"));
}

TEST_F(FormDeviceTest, CloseButtonStopsTheLink) {
  click(ids::kClose);
  // The link itself stops, not only the form.
  EXPECT_FALSE(view()->Link()->Link().IsConnected());
  EXPECT_TRUE(form().ClosedByButton());
  EXPECT_FALSE(frame()->isVisible());
}

// Edits made offline are on neither the processor nor a file: closing asks
// what becomes of them, and the form says it is offline.
TEST_F(FormDeviceTest, ClosingWithOfflineEditsAsks) {
  platform::setChinese(false);
  // The note appears only while offline.
  EXPECT_FALSE(form().OfflineNote()->isVisible()) << "connected";
  const int deviceGain = simGain(4);
  editOffline();
  EXPECT_TRUE(form().OfflineNote()->isVisible());
  // Offline with unsent edits, the note says both.
  EXPECT_EQ(form().OfflineNote()->text(), "● Offline · unsent");

  platform::MessageBoxRecorder boxes(platform::IDCANCEL);
  // close() returns false when closing is refused.
  EXPECT_FALSE(frame()->close()) << "Cancel keeps the window";
  ASSERT_EQ(boxes.shown().size(), 1u);
  const platform::MessageBoxRequest& q = boxes.shown().back();
  // Four answers at close, with Cancel as the default, so Enter keeps the window.
  EXPECT_EQ(q.buttons, platform::MessageButtons::SendSaveDiscardCancel);
  EXPECT_EQ(q.defaultAnswer, platform::IDCANCEL);
  EXPECT_TRUE(q.text.contains("CH5: gain")) << q.text.toStdString();
  // Cancel leaves the edit in the model.
  EXPECT_EQ(model().Out(4).Gain(), deviceGain - 1);

  // Save: a cancelled file dialog keeps the window; a written file closes it.
  boxes.setAnswer(platform::IDSAVE);
  // An empty path from the hook acts as a cancelled file dialog, so the close is refused and the
  // box is shown again.
  platform::setFileDialogHook([](const platform::FileDialogRequest&) { return QString(); });
  EXPECT_FALSE(frame()->close());
  const QString file = settingsDir.filePath("kept.dsps");
  // A real path lets the save succeed, and the window closes.
  platform::setFileDialogHook([&](const platform::FileDialogRequest&) { return file; });
  EXPECT_TRUE(frame()->close());
  // Clears the hook so later dialogs are not answered by it.
  platform::setFileDialogHook({});
  // One box for each close attempt: three attempts give three boxes.
  EXPECT_EQ(boxes.shown().size(), 3u);
  EXPECT_TRUE(QFile::exists(file));
}

TEST_F(FormDeviceTest, DiscardingAtCloseCloses) {
  editOffline();
  platform::MessageBoxRecorder boxes(platform::IDDISCARD);
  // Discard closes at once with a single question.
  EXPECT_TRUE(frame()->close()) << "Discard closes";
  EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(FormDeviceTest, SendingAtCloseConnectsSendsAndThenCloses) {
  const int deviceGain = simGain(4);
  editOffline();
  platform::MessageBoxRecorder boxes(platform::IDSEND);
  // Send refuses this close: the window stays up while the form connects and sends, then closes on
  // its own.
  EXPECT_FALSE(frame()->close()) << "open until the processor has the edit";
  ASSERT_EQ(boxes.shown().size(), 1u);
  ASSERT_TRUE(waitUntil([&] { return !frame()->isVisible(); }, 10000));
  // Read right after the window hides, so the edit must already be on the device.
  EXPECT_EQ(simGain(4), deviceGain - 1) << "sent before closing";
  EXPECT_EQ(boxes.shown().size(), 1u) << "nothing more to ask";
}

TEST_F(FormDeviceTest, ClosingWithNothingUnsentAsksNothing) {
  // Offline with nothing edited, so closing asks nothing.
  click(ids::kConnect);  // offline, nothing edited
  // The note here lacks the unsent part that ClosingWithOfflineEditsAsks shows.
  EXPECT_EQ(form().OfflineNote()->text(), QString::fromUtf8("● 离线"));
  platform::MessageBoxRecorder boxes(platform::IDCANCEL);
  EXPECT_TRUE(frame()->close());
  EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
