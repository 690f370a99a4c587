// --simulator=STATEFILE: the simulator's memory comes from the file and goes
// back to it at exit.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "tests/tuner/mainform/FormFixture.h"
#include "tuner/link/Connection.h"
#include "tuner/device/DeviceLock.h"
#include "tuner/sim/SimHidBackend.h"

namespace {

class SimulatorStateTest : public FormFixture {};

TEST_F(SimulatorStateTest, StateFileIsLoadedBeforeConnectingAndSavedAtExit) {
  const app::CommandLine cl = app::ParseCommandLine({"--simulator=" + settingsDir.filePath("state.sim")});
  ASSERT_TRUE(cl.simulator);
  {
    ProcessorSimulator sim;
    auto rec = sim.ChannelRecord(0, 3);
    rec[250] = 42;  // CH4 gain code
    rec[251] = 0;
    sim.SetChannelRecord(0, 3, rec);
    ASSERT_TRUE(sim.Save(cl.simulatorState.toStdString()));
  }
  start(cl);
  ASSERT_TRUE(waitUntil([] { return g_bConnected.load() == 1; }));
  EXPECT_EQ(control<controls::BitmapSlider>(app::ids::kGainSlider + 3)->pos(), 42);

  // The state is taken: tunerctl and a second window are refused as in use.
  const std::string lockFile = SimHidBackend::LockFileFor(cl.simulatorState.toStdString());
  EXPECT_TRUE(DeviceLock::IsHeld(lockFile));
  {
    platform::MessageBoxRecorder boxes;
    app::CDSP550App second;
    EXPECT_FALSE(second.InitInstance(cl));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QString::fromUtf8(InUseText()))) << boxes.texts()[0].toStdString();
    EXPECT_TRUE(boxes.texts()[0].endsWith(cl.simulatorState));
    platform::setChinese(true);
  }

  QTest::keyClick(control<controls::BitmapSlider>(app::ids::kGainSlider + 3), Qt::Key_Down);
  ASSERT_TRUE(waitUntil([&] { return sim().ChannelRecord(0, 3)[250] == 41; }));
  application.ExitInstance();
  ProcessorSimulator reloaded;
  ASSERT_TRUE(reloaded.Load(cl.simulatorState.toStdString()));
  EXPECT_EQ(reloaded.ChannelRecord(0, 3)[250], 41);
  EXPECT_FALSE(DeviceLock::IsHeld(lockFile)) << "released at exit";
}

// A state that cannot be read ends the program before anything runs and is
// never saved over with a factory-fresh processor.
TEST_F(SimulatorStateTest, AStateThatCannotBeReadIsRefusedAndKept) {
  const QString garbage = settingsDir.filePath("garbage.sim");
  {
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a simulator state");
  }
  const QString folder = settingsDir.filePath("folder.sim");
  ASSERT_TRUE(QDir().mkdir(folder));
  for (const QString& path : {garbage, folder}) {
    platform::MessageBoxRecorder boxes;
    {
      app::CDSP550App refused;
      EXPECT_FALSE(refused.InitInstance(app::ParseCommandLine({"--english", "--simulator=" + path})));
    }
    EXPECT_EQ(boxes.texts(), QStringList{"error for file!\n" + path});
  }
  QFile file(garbage);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "not a simulator state");
  EXPECT_TRUE(QFileInfo(folder).isDir());
}

}  // namespace
