// The command table and the answer texts, without sockets.

#include "mediahost/media/MediaSearch.h"
#include "mediahost/protocol/RemoteAnswer.h"
#include "mediahost/protocol/RemoteCommand.h"
#include "mediahost/remote/RemoteService.h"
#include "RemoteTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Kind = RemoteCommandKind;

struct ParseCase {
    const char* request;
    bool recognised;
    Kind kind;
    const char* text;
    int number;
};

// Names the case by its request, line feeds shown as \n.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << QString::fromUtf8(c.request).replace(QLatin1Char('\n'), QLatin1String("\\n")).toStdString();
}

class CommandTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandTable, RecognisesPrefixValueAndLength)
{
    const ParseCase& c = GetParam();
    const std::optional<RemoteCommand> command = parseRemoteCommand(QString::fromUtf8(c.request));
    ASSERT_EQ(command.has_value(), c.recognised) << c.request;
    if (!c.recognised)
        return;
    EXPECT_EQ(command->kind, c.kind);
    EXPECT_EQ(command->text, QString::fromUtf8(c.text));
    EXPECT_EQ(command->number, c.number);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, CommandTable,
    ::testing::Values(
        ParseCase{"/R4/Get/Currentdata", true, Kind::Currentdata, "", 0},
        ParseCase{"/R4/Get/Currentdata\n", false, Kind::Currentdata, "", 0},
        // Path values start at the prefix's own last "/".
        ParseCase{"/R4/Get/Folder/run/media/", true, Kind::Folder, "/run/media/", 0},
        ParseCase{"/R4/Set/File/run/media/sda1/a.mp3", true, Kind::File, "/run/media/sda1/a.mp3", 0},
        ParseCase{"/R4/Get/Search/abc\n", true, Kind::Search, "abc\n", 0},
        ParseCase{"/R4/Get/Search/", true, Kind::Search, "", 0},
        // Volume: one separator before the number; 22 to 28 characters.
        ParseCase{"/R4/Set/Systemvolume/:30", true, Kind::Systemvolume, "", 30},
        // Whatever stands there is the separator, a digit too.
        ParseCase{"/R4/Set/Systemvolume/30", true, Kind::Systemvolume, "", 0},
        ParseCase{"/R4/Set/Systemvolume/", false, Kind::Systemvolume, "", 0},
        ParseCase{"/R4/Set/Systemvolume/:1234567", false, Kind::Systemvolume, "", 0},
        // Numbers outside what the DSP takes are refused, never cut to 8 bits:
        // volume 0-120, source 0-5, play mode 0-4.
        ParseCase{"/R4/Set/Systemvolume/:0", true, Kind::Systemvolume, "", 0},
        ParseCase{"/R4/Set/Systemvolume/:120", true, Kind::Systemvolume, "", 120},
        ParseCase{"/R4/Set/Systemvolume/:121", false, Kind::Systemvolume, "", 0},
        ParseCase{"/R4/Set/Systemvolume/:999", false, Kind::Systemvolume, "", 0},
        ParseCase{"/R4/Set/Systemvolume/:-5", false, Kind::Systemvolume, "", 0},
        ParseCase{"/R4/Set/Systemvolume/:123456", false, Kind::Systemvolume, "", 0},
        // Source: 20 to 25 characters.
        ParseCase{"/R4/Set/Soundsource/5", true, Kind::Soundsource, "", 5},
        ParseCase{"/R4/Set/Soundsource/6", false, Kind::Soundsource, "", 0},
        ParseCase{"/R4/Set/Soundsource/7", false, Kind::Soundsource, "", 0},
        ParseCase{"/R4/Set/Soundsource/-1", false, Kind::Soundsource, "", 0},
        ParseCase{"/R4/Set/Soundsource/12345", false, Kind::Soundsource, "", 0},
        ParseCase{"/R4/Set/Soundsource/123456", false, Kind::Soundsource, "", 0},
        ParseCase{"/R4/Set/Playbackstatus/3", true, Kind::Playbackstatus, "3", 0},
        ParseCase{"/R4/Set/Playbackmode/4", true, Kind::Playbackmode, "", 4},
        ParseCase{"/R4/Set/Playbackmode/7", false, Kind::Playbackmode, "", 0},
        ParseCase{"/R4/Set/Playbackmode/9", false, Kind::Playbackmode, "", 0},
        ParseCase{"/R4/Set/Playbackmode/256", false, Kind::Playbackmode, "", 0},
        ParseCase{"/R4/Set/Mute/", true, Kind::Mute, "", 0},
        // A number is plain decimal digits: anything else is refused like a
        // value out of range, never read as 0.
        ParseCase{"/R4/Set/Systemvolume/:007", true, Kind::Systemvolume, "", 7},
        ParseCase{"/R4/Set/Systemvolume/:99999999999999999999", false, Kind::Systemvolume, "", 0},
        ParseCase{"/R4/Set/Playbackmode/00000000000000000000000000003", true, Kind::Playbackmode, "", 3},
        ParseCase{"/R4/Set/Playbackmode/99999999999999999999", false, Kind::Playbackmode, "", 0}));

// Texts in the place of a number, each refused by every number command (the
// TCP server and the web page run requests through this one reader).
class NotANumber : public ::testing::TestWithParam<const char*> {};

TEST_P(NotANumber, IsRefusedByEveryNumberCommand)
{
    const QString value = QString::fromUtf8(GetParam());
    for (const QString& request : {"/R4/Set/Systemvolume/:" + value, "/R4/Set/Soundsource/" + value,
                                   "/R4/Set/Playbackmode/" + value})
        EXPECT_FALSE(parseRemoteCommand(request).has_value()) << request.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Values, NotANumber,
                         ::testing::Values("abc", "x", "", "1e3", "0x10", "+3", "-0", " 3", "3 ", "3\n", "3x", "1.5",
                                           "٣", "３"));

TEST(WholeRequest, NumbersAreWholeWhenNoFurtherDigitCouldBeTaken)
{
    const struct {
        const char* request;
        bool mayGrow;
    } cases[] = {
        {"/R4/Set/Systemvolume/", true},   {"/R4/Set/Systemvolume/:", true}, {"/R4/Set/Systemvolume/:5", true},
        {"/R4/Set/Systemvolume/:12", true}, {"/R4/Set/Systemvolume/:13", false},
        {"/R4/Set/Systemvolume/:120", false}, {"/R4/Set/Systemvolume/:0", false},
        {"/R4/Set/Systemvolume/:x", false}, {"/R4/Set/Soundsource/", true}, {"/R4/Set/Soundsource/5", false},
        {"/R4/Set/Soundsource/0", false}, {"/R4/Set/Playbackmode/3", false},
        {"/R4/Set/Playbackstatus/", true}, {"/R4/Set/Playbackstatus/2", false},
        {"/R4/Get/Folder/run/media/", true}, {"/R4/Get/Search/ab", true}, {"/R4/Set/File/a.mp", true},
        {"/R4/Get/Currentdata", false}, {"/R4/Set/Mute/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(remoteRequestMayGrow(QString::fromUtf8(c.request)), c.mayGrow) << c.request;
}

INSTANTIATE_TEST_SUITE_P(
    More, CommandTable,
    ::testing::Values(
        // A prefix anywhere in the text counts; the first in table order wins.
        ParseCase{"xx/R4/Set/Mute/", true, Kind::Mute, "", 0},
        ParseCase{"/R4/Get/Search//R4/Set/Mute/", true, Kind::Search, "/R4/Set/Mute/", 0},
        ParseCase{"/R4/Set/Unknown/1", false, Kind::Mute, "", 0}, ParseCase{"", false, Kind::Mute, "", 0}));

// Test signals: ":SECONDS:LEVEL" with an optional ":RATE". The sweep lasts
// 1-10 s at a peak of -80 to -10 dBFS; the noise 1-3600 s at an RMS of -80 to
// -15 dBFS; rates 44100-96000.
struct TestsignalCase {
    const char* request;
    bool recognised;
    Kind kind;
    QVector<int> fields;
};

void PrintTo(const TestsignalCase& c, std::ostream* os) { *os << c.request; }

class TestsignalCommands : public ::testing::TestWithParam<TestsignalCase> {};

TEST_P(TestsignalCommands, ReadEachFieldWithinItsRange)
{
    const TestsignalCase& c = GetParam();
    const std::optional<RemoteCommand> command = parseRemoteCommand(QString::fromUtf8(c.request));
    ASSERT_EQ(command.has_value(), c.recognised);
    if (!c.recognised)
        return;
    EXPECT_EQ(command->kind, c.kind);
    EXPECT_EQ(command->fields, c.fields);
    EXPECT_FALSE(expectsAnswer(c.kind));
}

INSTANTIATE_TEST_SUITE_P(
    Requests, TestsignalCommands,
    ::testing::Values(
        TestsignalCase{"/R4/Set/Testsignal/sweep/:3:-12", true, Kind::TestsignalSweep, {3, -12}},
        TestsignalCase{"/R4/Set/Testsignal/sweep/:1:-10", true, Kind::TestsignalSweep, {1, -10}},
        TestsignalCase{"/R4/Set/Testsignal/sweep/:10:-80:48000", true, Kind::TestsignalSweep, {10, -80, 48000}},
        TestsignalCase{"/R4/Set/Testsignal/sweep/:3:-12:44100", true, Kind::TestsignalSweep, {3, -12, 44100}},
        TestsignalCase{"/R4/Set/Testsignal/sweep/:3:-12:96000", true, Kind::TestsignalSweep, {3, -12, 96000}},
        TestsignalCase{"/R4/Set/Testsignal/pink/:30:-20", true, Kind::TestsignalPink, {30, -20}},
        TestsignalCase{"/R4/Set/Testsignal/pink/:3600:-80:48000", true, Kind::TestsignalPink, {3600, -80, 48000}},
        TestsignalCase{"/R4/Set/Testsignal/stop", true, Kind::TestsignalStop, {}},
        TestsignalCase{"/R4/Set/Testsignal/renew", true, Kind::TestsignalRenew, {}},
        // Louder than the cap, too long, too short, a rate the output has not.
        TestsignalCase{"/R4/Set/Testsignal/sweep/:3:-9", false, Kind::TestsignalSweep, {}},
        TestsignalCase{"/R4/Set/Testsignal/sweep/:3:0", false, Kind::TestsignalSweep, {}},
        TestsignalCase{"/R4/Set/Testsignal/sweep/:3:12", false, Kind::TestsignalSweep, {}},
        TestsignalCase{"/R4/Set/Testsignal/pink/:3:-14", false, Kind::TestsignalPink, {}},
        TestsignalCase{"/R4/Set/Testsignal/sweep/:3:-81", false, Kind::TestsignalSweep, {}},
        TestsignalCase{"/R4/Set/Testsignal/sweep/:11:-12", false, Kind::TestsignalSweep, {}},
        TestsignalCase{"/R4/Set/Testsignal/sweep/:0:-12", false, Kind::TestsignalSweep, {}},
        TestsignalCase{"/R4/Set/Testsignal/pink/:3601:-30", false, Kind::TestsignalPink, {}},
        TestsignalCase{"/R4/Set/Testsignal/sweep/:3:-12:22050", false, Kind::TestsignalSweep, {}},
        TestsignalCase{"/R4/Set/Testsignal/sweep/:3:-12:192000", false, Kind::TestsignalSweep, {}},
        // Malformed: a field missing or too many, no separator, no number,
        // a sign where none is taken, a line end inside.
        TestsignalCase{"/R4/Set/Testsignal/sweep/", false, Kind::TestsignalSweep, {}},
        TestsignalCase{"/R4/Set/Testsignal/sweep/:3", false, Kind::TestsignalSweep, {}},
        TestsignalCase{"/R4/Set/Testsignal/sweep/3:-12", false, Kind::TestsignalSweep, {}},
        TestsignalCase{"/R4/Set/Testsignal/sweep/:3:-12:48000:1", false, Kind::TestsignalSweep, {}},
        TestsignalCase{"/R4/Set/Testsignal/sweep/:3:", false, Kind::TestsignalSweep, {}},
        TestsignalCase{"/R4/Set/Testsignal/sweep/:3::-12", false, Kind::TestsignalSweep, {}},
        TestsignalCase{"/R4/Set/Testsignal/sweep/:x:-12", false, Kind::TestsignalSweep, {}},
        TestsignalCase{"/R4/Set/Testsignal/sweep/:2.5:-12", false, Kind::TestsignalSweep, {}},
        TestsignalCase{"/R4/Set/Testsignal/sweep/:-3:-12", false, Kind::TestsignalSweep, {}},
        TestsignalCase{"/R4/Set/Testsignal/sweep/:3:--12", false, Kind::TestsignalSweep, {}},
        TestsignalCase{"/R4/Set/Testsignal/sweep/:3:-", false, Kind::TestsignalSweep, {}},
        TestsignalCase{"/R4/Set/Testsignal/sweep/:3:-12\n", false, Kind::TestsignalSweep, {}},
        TestsignalCase{"/R4/Set/Testsignal/sweep/:3:-99999999999999999999", false, Kind::TestsignalSweep, {}},
        TestsignalCase{"/R4/Set/Testsignal/noise/:3:-12", false, Kind::TestsignalSweep, {}}));

TEST(WholeRequest, TestsignalFieldsAreWholeWhenNothingCouldFollow)
{
    const struct {
        const char* request;
        bool mayGrow;
    } cases[] = {
        {"/R4/Set/Testsignal/sweep/", true},       {"/R4/Set/Testsignal/sweep/:", true},
        {"/R4/Set/Testsignal/sweep/:1", true},     {"/R4/Set/Testsignal/sweep/:3:-", true},
        {"/R4/Set/Testsignal/sweep/:3:-12", true}, {"/R4/Set/Testsignal/sweep/:3:-12:4800", true},
        {"/R4/Set/Testsignal/sweep/:3:-12:48000", false}, {"/R4/Set/Testsignal/sweep/x", false},
        {"/R4/Set/Testsignal/sweep/:x", false},    {"/R4/Set/Testsignal/sweep/:30:-12", false},
        {"/R4/Set/Testsignal/sweep/:3:-12:48000:", false}, {"/R4/Set/Testsignal/stop", false},
        {"/R4/Set/Testsignal/renew", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(remoteRequestMayGrow(QString::fromUtf8(c.request)), c.mayGrow) << c.request;
}

TEST(TestsignalService, RaisesTheRequestAndTheStopAndRenewal)
{
    RemoteService service;
    QSignalSpy play(&service, &RemoteCommandServer::PlayTestSignal);
    QSignalSpy stop(&service, &RemoteCommandServer::StopTestSignal);
    QSignalSpy renew(&service, &RemoteCommandServer::RenewTestSignal);
    EXPECT_TRUE(service.execute(QStringLiteral("/R4/Set/Testsignal/pink/:30:-25:48000")).isEmpty());
    EXPECT_TRUE(service.execute(QStringLiteral("/R4/Set/Testsignal/sweep/:3:-9")).isEmpty());
    service.execute(QStringLiteral("/R4/Set/Testsignal/renew"));
    service.execute(QStringLiteral("/R4/Set/Testsignal/stop"));
    ASSERT_EQ(play.size(), 1);
    const TestSignalRequest request = play.at(0).at(0).value<TestSignalRequest>();
    EXPECT_EQ(request.kind, TestSignalRequest::Kind::Pink);
    EXPECT_EQ(request.seconds, 30);
    EXPECT_EQ(request.levelDbfs, -25);
    EXPECT_EQ(request.rate, 48000);
    EXPECT_EQ(stop.size(), 1);
    EXPECT_EQ(renew.size(), 1);
}

TEST(RequestText, IsUtf8UpToTheFirstZeroByte)
{
    EXPECT_EQ(remoteRequestText(QByteArray("/R4/Set/Mute/\0junk", 18)), QStringLiteral("/R4/Set/Mute/"));
    EXPECT_EQ(remoteRequestText(QByteArray("/R4/Get/Search/\xe6\x9c\xaa")), QStringLiteral("/R4/Get/Search/未"));
}

TEST(Answers, CurrentDataIsTheIndentedSortedStateObject)
{
    QJsonObject state = RemoteAnswer::initialState();
    EXPECT_EQ(state.size(), 17);
    state[QStringLiteral("Currentlyname")] = QStringLiteral("a.flac");
    state[QStringLiteral("SysMute")] = true;
    state[QStringLiteral("Systemvolume")] = 30;
    const QByteArray expected =
        "/R4/Get/Currentdata {\n"
        "    \"Albumname\": \"\",\n"
        "    \"Artistname\": \"\",\n"
        "    \"Currentdevicename\": \"\",\n"
        "    \"CurrentlyID\": 0,\n"
        "    \"Currentlydecoder\": \"\",\n"
        "    \"Currentlyname\": \"a.flac\",\n"
        "    \"Currentlypath\": \"\",\n"
        "    \"IsHiFi\": false,\n"
        "    \"ListPath\": \"\",\n"
        "    \"Playbackmode\": 0,\n"
        "    \"Playbacktime\": 0,\n"
        "    \"Soundsource\": 0,\n"
        "    \"SysMute\": true,\n"
        "    \"Systemvolume\": 30,\n"
        "    \"Testsignal\": \"\",\n"
        "    \"TotalID\": 0,\n"
        "    \"Totaltime\": 0\n"
        "}\n";
    EXPECT_EQ(RemoteAnswer::currentData(state), expected);

    // Read back: the same state, and nothing from any other answer or a cut one.
    EXPECT_EQ(RemoteAnswer::stateOf(expected), state);
    for (const QByteArray& other : {RemoteAnswer::folderListing({}), expected.chopped(3), QByteArray("/R4/Get/Currentdata [1]")})
        EXPECT_FALSE(RemoteAnswer::stateOf(other)) << other.constData();
}

TEST(Answers, ArraysOpenWithFourBracketsAndSpellFilaPath)
{
    const QByteArray folder = RemoteAnswer::folderListing(
        {BriwserFileInfo{false, "Live", "/m/sda1/Live"}, BriwserFileInfo{true, "a.mp3", "/m/sda1/a.mp3"}});
    EXPECT_EQ(folder,
              "[[[[\n"
              "    {\n"
              "        \"FilaPath\": \"/m/sda1/Live\",\n"
              "        \"FileName\": \"Live\",\n"
              "        \"FileType\": false\n"
              "    },\n"
              "    {\n"
              "        \"FilaPath\": \"/m/sda1/a.mp3\",\n"
              "        \"FileName\": \"a.mp3\",\n"
              "        \"FileType\": true\n"
              "    }\n"
              "]\n"
              "]]]");
    const QByteArray devices = RemoteAnswer::deviceListing({Deviceinformation{"sda1", "vfat", "MUSIC", "U1", "/m/sda1"}});
    EXPECT_TRUE(devices.contains("\"FileName\": \"MUSIC\"") && devices.contains("\"FileType\": false"));
    const QByteArray search = RemoteAnswer::searchResults({MediaObjectInfo{"a.mp3", "/m/a.mp3", "mp3", "U1"}});
    EXPECT_TRUE(search.startsWith("/R4/Get/Search/[[[[\n") && search.endsWith("]\n]]]"));
    EXPECT_TRUE(search.contains("\"FileType\": true"));
}

TEST(Answers, ClientKnowsWhenAnAnswerIsComplete)
{
    const QByteArray current = RemoteAnswer::currentData(RemoteAnswer::initialState());
    // A name holding the closing brackets must not end the array early.
    const QByteArray tricky = RemoteAnswer::searchResults({MediaObjectInfo{"x]]]", "/m/x]]]", "mp3", "U"}});
    for (int cut = 1; cut < current.size(); ++cut)
        EXPECT_FALSE(RemoteAnswer::isComplete(Kind::Currentdata, current.left(cut))) << cut;
    for (int cut = 1; cut < tricky.size(); ++cut)
        EXPECT_FALSE(RemoteAnswer::isComplete(Kind::Search, tricky.left(cut))) << cut;
    EXPECT_TRUE(RemoteAnswer::isComplete(Kind::Currentdata, current));
    EXPECT_TRUE(RemoteAnswer::isComplete(Kind::Search, tricky));
    EXPECT_TRUE(RemoteAnswer::isComplete(Kind::Folder, RemoteAnswer::folderListing({})));
    EXPECT_FALSE(RemoteAnswer::isComplete(Kind::Folder, tricky));
}

TEST(Search, IsACaseSensitiveSubstringInListOrder)
{
    const QVector<MediaObjectInfo> list{{"Abc.flac", "/m/Abc.flac", "flac", "U"},
                                        {"xabcx.mp3", "/m/xabcx.mp3", "mp3", "U"},
                                        {"abc.wav", "/m/d/abc.wav", "wav", "U"}};
    const QVector<MediaObjectInfo> found = searchMediaList(list, QStringLiteral("abc"));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].fileName, QStringLiteral("xabcx.mp3"));
    EXPECT_EQ(found[1].fileName, QStringLiteral("abc.wav"));
    EXPECT_EQ(searchMediaList(list, QString()).size(), 3);
    EXPECT_TRUE(searchMediaList(list, QStringLiteral("abc\n")).isEmpty());
}

// Any transport runs a command text through the same table and gets the
// answer bytes: here no socket at all.
TEST(RemoteService, RunsCommandTextsWithoutATransport)
{
    RemoteService service(QStringLiteral("/nonexistent-media"));
    EXPECT_TRUE(service.execute(QStringLiteral("/R4/Get/Currentdata")).startsWith("/R4/Get/Currentdata {"));
    EXPECT_TRUE(service.execute(QStringLiteral("/R4/Get/Nothing")).isEmpty());

    QSignalSpy mute(&service, &RemoteService::SetMute);
    QSignalSpy volume(&service, &RemoteService::SetSysVol);
    EXPECT_TRUE(service.execute(QStringLiteral("/R4/Set/Mute/")).isEmpty());
    EXPECT_TRUE(service.execute(QStringLiteral("/R4/Set/Systemvolume/:30")).isEmpty());
    EXPECT_EQ(mute.count(), 1);
    ASSERT_EQ(volume.count(), 1);
    EXPECT_EQ(volume.first().at(0).toInt(), 30);
    EXPECT_EQ(service.field(QStringLiteral("Systemvolume")).toInt(), 30);

    // Without a library nobody searches: no answer.
    EXPECT_TRUE(service.execute(QStringLiteral("/R4/Get/Search/a")).isEmpty());
    const QVector<MediaObjectInfo> list{{"a.flac", "/m/a.flac", "flac", "U"}};
    QObject::connect(&service, &RemoteService::SendSearchFileName,
                     [&](const QString& text) { searchLikeTheLibrary(service, list, text); });
    EXPECT_EQ(service.execute(QStringLiteral("/R4/Get/Search/a")), RemoteAnswer::searchResults(list));
    EXPECT_TRUE(service.execute(QStringLiteral("/R4/Get/Search/zz")).isEmpty());
}

// Every row of the table reads its own prefix as its own command.
TEST(RemoteService, EveryRowOfTheTableParsesItsPrefix)
{
    for (const RemoteCommandRow& row : remoteCommandTable()) {
        // Long enough for its length condition and, for a value, one character of it.
        const int length = qMax(row.minLength, row.value == RemoteCommandValue::None ? 0 : row.valueAt + 1);
        QString request = QLatin1String(row.prefix) + QString(qMax(0, length - int(qstrlen(row.prefix))), QLatin1Char('1'));
        if (row.value == RemoteCommandValue::Fields) {
            // Each required field at the top of its range.
            request = QLatin1String(row.prefix);
            for (int i = 0; i < row.requiredFields; ++i)
                request += QLatin1Char(':') + QString::number(row.fields[i].maxValue);
        }
        const std::optional<RemoteCommand> command = parseRemoteCommand(request);
        ASSERT_TRUE(command.has_value()) << row.prefix;
        EXPECT_EQ(command->kind, row.kind) << row.prefix;
        EXPECT_EQ(expectsAnswer(row.kind), row.answered) << row.prefix;
    }
}

} // namespace
