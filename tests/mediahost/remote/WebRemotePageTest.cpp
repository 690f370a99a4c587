// The web remote's page in a real browser (Debian's headless chromium) over a
// real command service: what a finger can hit, what the page says, and that
// a value the user sets is not taken back by the pushes of older state.

#include "mediahost/browse/FileNameText.h"
#include "mediahost/core/StateKeys.h"
#include "mediahost/remote/RemoteService.h"
#include "mediahost/remote/WebRemote.h"

#include "HeadlessChromium.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

#include <cstdio>

namespace {

// One second of tone with these tags, as ffmpeg writes them for the suffix
// (ID3v2 in MP3, comments in the Ogg stream); no tags when both are empty.
bool encodeTagged(const QString& path, const QString& album, const QString& artist)
{
    QStringList arguments{"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1"};
    if (!album.isEmpty())
        arguments << "-metadata" << "album=" + album;
    if (!artist.isEmpty())
        arguments << "-metadata" << "artist=" + artist;
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments << path);
    return ffmpeg.waitForFinished(WaitMs) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

class WebRemotePage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(media.isValid());
        commands.setDeviceList({Deviceinformation{"sda1", "vfat", "", "E2E0-0001", media.path("sda1")},
                                Deviceinformation{"sdb1", "vfat", "", "E2E0-0002", media.path("sdb1")}});
        WebRemoteTimings timings;
        timings.pushIntervalMs = 100;
        remote = std::make_unique<WebRemote>(commands, media.root(), nullptr, WebRemoteLimits{}, timings);
        ASSERT_TRUE(remote->listen(QHostAddress::LocalHost, 0));
        QObject::connect(&commands, &RemoteCommandServer::SetSysVol, [this](quint8 v) { volumesSent << v; });
        commands.setField(StateKey::Systemvolume, 20);

        QString error;
        ASSERT_TRUE(browser.start(390, 844, &error)) << error.toStdString();
        ASSERT_TRUE(browser.navigate(QStringLiteral("http://127.0.0.1:%1/").arg(remote->serverPort())));
        ASSERT_TRUE(waitFor([&] { return shown("volumeValue") == "20"; })) << shown("volumeValue").toStdString();
    }

    QString shown(const QString& id) { return browser.text(id); }
    int slider() { return browser.evaluate(QStringLiteral("Number(document.getElementById('volume').value)")).toInt(-1); }

    // The playing file as the player reports it, with the album and artist its tag query gave.
    void play(const QString& path, const QString& playerTag)
    {
        commands.setField(StateKey::Currentlyname, path.section(QLatin1Char('/'), -1));
        commands.setField(StateKey::Currentlypath, path);
        commands.setField(StateKey::Albumname, playerTag);
        commands.setField(StateKey::Artistname, playerTag);
    }

    // A state push from the server carrying `volume`, as the microcontroller's
    // periodic answer brings it.
    void pushVolume(int volume) { commands.setField(StateKey::Systemvolume, volume); }

    MediaTree media{{"sda1/Album/.keep", "sdb1/.keep"}};
    RemoteService commands{media.root()};
    std::unique_ptr<WebRemote> remote;
    HeadlessChromium browser;
    QList<int> volumesSent;
};

TEST_F(WebRemotePage, EveryControlIsAtLeast44CssPixelsSquare)
{
    // The folder path's buttons show once a folder below the devices is open.
    ASSERT_TRUE(browser.evaluate(QStringLiteral("browse(%1), true").arg(HeadlessChromium::literal(media.path("sda1/Album")))).toBool());
    ASSERT_TRUE(waitFor([&] { return shown("crumbs").contains("Album"); })) << shown("crumbs").toStdString();

    const QJsonArray small = browser.evaluate(QStringLiteral(
        "[...document.querySelectorAll('button, input, select')]"
        ".map((e) => ({id: e.id || e.textContent, r: e.getBoundingClientRect()}))"
        ".filter((c) => c.r.width > 0 && (c.r.width < 44 || c.r.height < 44))"
        ".map((c) => `${c.id}: ${c.r.width} x ${c.r.height}`)")).toArray();
    EXPECT_TRUE(small.isEmpty()) << QJsonDocument(small).toJson().constData();
    // Among those measured: the sound toggle, the slider and the folder path (devices, stick, album).
    EXPECT_EQ(browser.evaluate(QStringLiteral("document.querySelectorAll('#mute, #volume, #crumbs button').length")).toInt(), 5);
}

TEST_F(WebRemotePage, ShowsTheFilesOwnTagsAndSpeaksEnglish)
{
    const struct {
        const char* file;
        const char* playerTag;
        const char* album;
        const char* artist;
        const char* albumShown;
        const char* artistShown;
    } cases[] = {
        {"sda1/Album/id3v2.mp3", "未知", "First Album", "Ada Artist", "First Album", "Ada Artist"},
        {"sda1/Album/comments.ogg", "未知", "Second Album", "Bo Band", "Second Album", "Bo Band"},
        {"sda1/Album/info.wav", "未知", "Third Album", "Cy Choir", "Third Album", "Cy Choir"},
        {"sda1/Album/untagged.flac", "未知", "", "", "Unknown album", "Unknown artist"},
        // The player's placeholder when its tag query stayed silent.
        {"sda1/Album/silent.wav", "zembla", "", "", "Unknown album", "Unknown artist"},
    };
    for (const auto& c : cases) {
        const QString path = media.path(c.file);
        ASSERT_TRUE(encodeTagged(path, c.album, c.artist)) << c.file;
        play(path, QString::fromUtf8(c.playerTag));
        EXPECT_TRUE(waitFor([&] { return shown("album") == c.albumShown && shown("artist") == c.artistShown; }))
            << c.file << ": " << shown("meta").toStdString();
    }

    // A stick without a label is the server's Chinese "removable disk 2".
    commands.setDeviceList({Deviceinformation{"sda1", "vfat", QStringLiteral("移动磁盘2"), "E2E0-0001", media.path("sda1")}});
    ASSERT_TRUE(browser.evaluate(QStringLiteral("browse(%1), true").arg(HeadlessChromium::literal(media.root()))).toBool());
    EXPECT_TRUE(waitFor([&] { return shown("entries") == QStringLiteral("USB disk 2"); })) << shown("entries").toStdString();
    // Nothing on the page is in another language.
    EXPECT_FALSE(browser.evaluate(QStringLiteral("/[\\u3400-\\u9fff]/.test(document.body.innerText)")).toBool())
        << browser.evaluate(QStringLiteral("document.body.innerText")).toString().toStdString();

    // A name in GBK is shown readable; the tags come from the file its bytes name.
    {
        const QString tagged = media.path("sda1/Album/gbk.mp3");
        ASSERT_TRUE(encodeTagged(tagged, "Fourth Album", "Di Duo"));
        const QByteArray gbkName("\xb8\xe8.mp3");  // "歌.mp3"
        const QByteArray onStick = QFile::encodeName(media.path("sda1/Album/")) + gbkName;
        ASSERT_EQ(::rename(QFile::encodeName(tagged).constData(), onStick.constData()), 0);
        play(media.path("sda1/Album/") + readableFileName(gbkName), QStringLiteral("未知"));
        EXPECT_TRUE(waitFor([&] { return shown("album") == "Fourth Album" && shown("artist") == "Di Duo"; }))
            << shown("meta").toStdString();
        // Back to a UTF-8 name, which the temporary folder knows how to remove.
        ::rename(onStick.constData(), QFile::encodeName(tagged).constData());
    }
}

TEST_F(WebRemotePage, APushNeverTakesBackTheVolumeTheUserSets)
{
    // A drag: every push during it carries the value from before the drag.
    ASSERT_TRUE(browser.mouse("mousePressed", browser.sliderPoint("volume", 20)));
    for (int value = 30; value <= 90; value += 10) {
        ASSERT_TRUE(browser.mouse("mouseMoved", browser.sliderPoint("volume", value)));
        pushVolume(20);
        spin(60);
        EXPECT_GT(slider(), 20) << "a push moved the slider back while it was held";
    }
    const int dragged = slider();
    ASSERT_TRUE(browser.mouse("mouseReleased", browser.sliderPoint("volume", 90)));
    ASSERT_TRUE(waitFor([&] { return !volumesSent.isEmpty() && volumesSent.last() == dragged; }))
        << "sent: " << QJsonDocument(QJsonArray::fromVariantList(QVariantList(volumesSent.begin(), volumesSent.end())))
               .toJson(QJsonDocument::Compact).constData();
    // The values went out in the order the user made them.
    EXPECT_TRUE(std::is_sorted(volumesSent.begin(), volumesSent.end()));
    // An older value pushed right after the release does not win either.
    pushVolume(20);
    spin(300);
    EXPECT_EQ(slider(), dragged);
    EXPECT_EQ(shown("volumeValue"), QString::number(dragged));

    // Key presses: each step is sent; older pushes between them change nothing.
    volumesSent.clear();
    ASSERT_TRUE(browser.evaluate(QStringLiteral("document.getElementById('volume').focus(), true")).toBool());
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(browser.key("ArrowLeft", 37));
        pushVolume(dragged);
        spin(30);
    }
    EXPECT_TRUE(waitFor([&] { return volumesSent.size() == 8 && volumesSent.last() == dragged - 8; }))
        << volumesSent.size();
    EXPECT_EQ(slider(), dragged - 8);

    // The server comes to the user's value: the page ends on it, and once the
    // hold is over a change made elsewhere (the panel's knob) reaches it.
    pushVolume(dragged - 8);
    spin(100);
    EXPECT_EQ(slider(), dragged - 8);
    pushVolume(44);
    EXPECT_TRUE(waitFor([&] { return slider() == 44 && shown("volumeValue") == "44"; })) << slider();
}

} // namespace
