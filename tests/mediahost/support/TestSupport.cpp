/*
 * Creates one QCoreApplication for the whole test run through a gtest global environment, and
 * implements the helpers the header declares. These are event-loop waits built on QTest, simulator
 * factories that first open a pseudo-terminal, a frame counter, shortened timings and a temporary
 * media folder. Every wait runs the event loop, so queued signals and pseudo-terminal reads are
 * delivered while a condition is polled.
 */
#include "TestSupport.h"

#include "mediahost/core/Records.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One Qt application object for the whole test program.
class QtApplication : public ::testing::Environment {
public:
    void SetUp() override
    {
        // These are static because QCoreApplication keeps references to argc and argv for its
        // whole life; locals would dangle once SetUp returned.
        static int argc = 1;
        static char name[] = "mediahost-test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QCoreApplication>(argc, argv);
        registerRecordTypes();
    }
    // The application is destroyed only after every test has run, so tests never create their own.
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QCoreApplication> app_;
};

// gtest takes ownership of the environment; the variable exists only so that the registration runs
// during static initialisation, before any test starts.
[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtApplication);

template <typename Sim>
std::unique_ptr<Sim> makeSimulator()
{
    QString error;
    std::unique_ptr<SimChannel> channel = SimChannel::openPty(&error);
    // A pseudo-terminal that cannot be opened is a non-fatal failure that returns null; callers
    // then stop with ASSERT_TRUE on the result.
    if (!channel) {
        ADD_FAILURE() << error.toStdString();
        return nullptr;
    }
    return std::make_unique<Sim>(std::move(channel));
}

} // namespace

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

void spin(int ms) { QTest::qWait(ms); }

bool deliverPosted(QObject* receiver)
{
    // Posted events are delivered in order: once this one has run, so have
    // those before it. Shared, since a time-out leaves it queued.
    auto reached = std::make_shared<bool>(false);
    // The queued lambda runs in the receiver's thread, after the events that were posted to it
    // earlier.
    QMetaObject::invokeMethod(receiver, [reached] { *reached = true; }, Qt::QueuedConnection);
    return waitFor([reached] { return *reached; });
}

bool readPanelMarker(PanelSimulator& panel)
{
    const int before = panel.received().size();
    panel.sendRead(4, 0x0F);
    return waitFor([&] {
        const QList<Frame> frames = panel.received();
        return frames.size() > before && frames.last().command == 0x0F;
    });
}

HostTimings quickTimings()
{
    HostTimings t;
    t.initTickMs = 100;
    t.dsp.initialPollMs = 10;
    t.dsp.syncedPollMs = 5;
    t.library.enumerationDelayMs = 80;
    t.library.mountWaitMs = 100;
    t.library.playDelayMs = 100;
    t.library.updateTickMs = 50;
    t.library.player.startDelayMs = 100;
    t.web.pushIntervalMs = 100;
    return t;
}

std::unique_ptr<DspSimulator> makeDspSimulator() { return makeSimulator<DspSimulator>(); }
std::unique_ptr<PanelSimulator> makePanelSimulator() { return makeSimulator<PanelSimulator>(); }

int countFrames(const QList<Frame>& frames, quint8 group, quint8 command)
{
    int n = 0;
    for (const Frame& f : frames)
        n += f.group == group && f.command == command ? 1 : 0;
    return n;
}

// The fixed template under /tmp puts the root exactly two levels below "/", the depth the header
// requires.
MediaTree::MediaTree(const QStringList& files, const QString& below)
    : dir_(QStringLiteral("/tmp/mhmedia-XXXXXX")), below_(below)
{
    QDir().mkpath(root());
    for (const QString& relative : files) {
        const QString full = path(relative);
        // Parent folders are made for every entry; an entry ending in '/' is only a folder, and
        // any other entry becomes an empty file.
        QDir().mkpath(full.left(full.lastIndexOf(QLatin1Char('/'))));
        if (!relative.endsWith(QLatin1Char('/'))) {
            QFile f(full);
            f.open(QIODevice::WriteOnly);
        }
    }
}
