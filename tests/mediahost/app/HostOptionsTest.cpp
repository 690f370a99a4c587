/*
 * Checks parseHostOptions: its defaults, the designed timings, both option spellings, and the
 * inputs it refuses. The parse helper puts a program name in front, because the parser is given a
 * whole argument list whose first entry is not an option. When a test wants no message, it lends a
 * throwaway string, so the parser always has somewhere to write.
 */
#include "mediahost/app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

std::optional<HostOptions> parse(const QStringList& args, QString* message = nullptr)
{
    QString ignored;
    return parseHostOptions(QStringList{"mediahost"} + args, message ? message : &ignored);
}

TEST(HostOptions, DefaultsAreTheBoardsDevices)
{
    const auto o = parse({});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->dspPort, QStringLiteral("/dev/ttyS2"));
    EXPECT_EQ(o->panelPort, QStringLiteral("/dev/ttyS1"));
    EXPECT_EQ(o->mediaRoot, QStringLiteral("/run/media"));
    EXPECT_EQ(o->remotePort, 8080);
    EXPECT_EQ(o->httpPort, 8081);
}

// The program runs with the designed timings; only tests choose others.
TEST(HostOptions, TimingsAreTheDesignedOnes)
{
    const auto o = parse({});
    ASSERT_TRUE(o);
    const HostTimings& t = o->timings;
    const struct {
        const char* name;
        int value, designed;
    } cases[] = {
        {"start-up tick", t.initTickMs, 1000},
        {"DSP poll while reading", t.dsp.initialPollMs, 50},
        {"DSP poll once read", t.dsp.syncedPollMs, 20},
        {"panel poll", t.panel.pollMs, 10},
        {"first scan", t.library.enumerationDelayMs, 800},
        {"mount wait", t.library.mountWaitMs, 1000},
        {"play delay", t.library.playDelayMs, 1000},
        {"update tick", t.library.updateTickMs, 500},
        {"external player start", t.library.player.startDelayMs, 1000},
        {"tag query limit", t.library.player.tagTimeoutMs, 30000},
        {"web remote push", t.web.pushIntervalMs, 1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, c.designed) << c.name;
}

// Both the "--opt value" and "--opt=value" forms are accepted. "any" is accepted only in lower
// case and becomes AnyPort. 0 is accepted for --http-port but refused for --port. Values above
// 65535, negative or non-numeric values, a missing value, an unknown option and a stray positional
// argument all fail, and each leaves a non-empty message.
TEST(HostOptions, OverridesAndErrors)
{
    const auto o = parse({"--dsp-port", "/dev/pts/7", "--panel-port=/dev/pts/8", "--port", "18080",
                          "--media-root", "/tmp/m", "--http-port", "0"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->dspPort, QStringLiteral("/dev/pts/7"));
    EXPECT_EQ(o->panelPort, QStringLiteral("/dev/pts/8"));
    EXPECT_EQ(o->remotePort, 18080);
    EXPECT_EQ(o->mediaRoot, QStringLiteral("/tmp/m"));
    EXPECT_EQ(o->httpPort, 0);

    const auto any = parse({"--port", "any", "--http-port=any"});
    ASSERT_TRUE(any);
    EXPECT_EQ(any->remotePort, AnyPort);
    EXPECT_EQ(any->httpPort, AnyPort);

    for (const QStringList& bad : {QStringList{"--port", "0"}, QStringList{"--port", "70000"},
                                   QStringList{"--http-port", "65536"}, QStringList{"--http-port", "x"},
                                   QStringList{"--port", "ANY"}, QStringList{"--http-port", "-1"},
                                   QStringList{"--bogus"}, QStringList{"extra"}, QStringList{"--dsp-port"}}) {
        QString message;
        EXPECT_FALSE(parse(bad, &message)) << bad.join(' ').toStdString();
        EXPECT_FALSE(message.isEmpty());
    }
}

} // namespace
