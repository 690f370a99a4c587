// Cutting what a connection's reads bring into requests, bytes alone.

#include "mediahost/protocol/RemoteRequestSplitter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

struct SplitCase {
    const char* name;
    std::vector<QByteArray> reads;
    QStringList requests; // handed out by the reads, then what was held
    bool stillHolding;     // a request was held after the last read
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitReads : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitReads, IntoTheRequestsTheyHoldInOrder)
{
    const SplitCase& c = GetParam();
    RemoteRequestSplitter splitter;
    QStringList got;
    for (const QByteArray& read : c.reads)
        got += splitter.feed(read);
    EXPECT_EQ(splitter.holdsRequest(), c.stillHolding);
    got += splitter.takeHeld();
    EXPECT_EQ(got, c.requests);
    EXPECT_FALSE(splitter.holdsRequest());
    EXPECT_EQ(splitter.heldBytes(), 0);
}

const QString Current = QStringLiteral("/R4/Get/Currentdata");

INSTANTIATE_TEST_SUITE_P(
    Reads, SplitReads,
    ::testing::Values(
        SplitCase{"oneQueryPerRead", {"/R4/Get/Currentdata", "/R4/Get/Currentdata"}, {Current, Current}, false},
        SplitCase{"volumeThenQuery", {"/R4/Set/Systemvolume/:30/R4/Get/Currentdata"},
                  {"/R4/Set/Systemvolume/:30", Current}, false},
        SplitCase{"threeInOneRead", {"/R4/Set/Mute//R4/Set/Playbackmode/3/R4/Get/Currentdata"},
                  {"/R4/Set/Mute/", "/R4/Set/Playbackmode/3", Current}, false},
        // A value may still grow: held until the next request or the end.
        SplitCase{"numberCutAcrossReads", {"/R4/Set/Systemvolume/:1", "0"}, {"/R4/Set/Systemvolume/:10"}, true},
        SplitCase{"prefixCutAcrossReads", {"/R4/Set/Systemvol", "ume/:40/R4/Get/Curr", "entdata"},
                  {"/R4/Set/Systemvolume/:40", Current}, false},
        SplitCase{"cutRightAfterACommandWithoutValue", {"/R4/Set/Mute//R4/Ge", "t/Currentdata"},
                  {"/R4/Set/Mute/", Current}, false},
        SplitCase{"pathCutAcrossReads", {"/R4/Set/File/run/media/sd", "a1/a.flac"},
                  {"/R4/Set/File/run/media/sda1/a.flac"}, true},
        SplitCase{"utf8CharacterCutAcrossReads", {"/R4/Get/Search/\xe6\x9c", "\xaa"},
                  {QStringLiteral("/R4/Get/Search/未")}, true},
        // Only a whole prefix begins a request.
        SplitCase{"pathHoldingR4", {"/R4/Set/File/m/R4/Get/x.flac/R4/Set/Mute/"},
                  {"/R4/Set/File/m/R4/Get/x.flac", "/R4/Set/Mute/"}, false},
        SplitCase{"folderEndingInR4", {"/R4/Get/Folder/m/R4/"}, {"/R4/Get/Folder/m/R4/"}, true},
        SplitCase{"junkBeforeARequest", {"hello/R4/Set/Mute/"}, {"/R4/Set/Mute/"}, false},
        SplitCase{"junkAlone", {"hello world", "more"}, {}, false},
        // A line end, as a terminal sends it, ends a request and is not part of it.
        SplitCase{"queryWithALineFeed", {"/R4/Get/Currentdata\n/R4/Set/Mute/"}, {Current, "/R4/Set/Mute/"}, false},
        SplitCase{"valueEndingItsLine", {"/R4/Set/Systemvolume/:5\r\n"}, {"/R4/Set/Systemvolume/:5"}, false},
        SplitCase{"searchEndingItsLine", {"/R4/Get/Search/ab\n"}, {"/R4/Get/Search/ab"}, false},
        SplitCase{"lineEndCutFromItsLine", {"/R4/Get/Folder/m/\r", "\n/R4/Get/Curr", "entdata\r\n"},
                  {"/R4/Get/Folder/m/", Current}, false},
        // A number that no further digit could keep is whole at once.
        SplitCase{"wholeNumbers", {"/R4/Set/Systemvolume/:30", "/R4/Set/Soundsource/5", "/R4/Set/Playbackmode/4"},
                  {"/R4/Set/Systemvolume/:30", "/R4/Set/Soundsource/5", "/R4/Set/Playbackmode/4"}, false},
        SplitCase{"numberCutInsideItsValue", {"/R4/Set/Systemvolume/:5", "5"}, {"/R4/Set/Systemvolume/:55"}, false},
        SplitCase{"notANumberWaitsForNothing", {"/R4/Set/Soundsource/x"}, {"/R4/Set/Soundsource/x"}, false},
        SplitCase{"zeroByteEndsTheText", {QByteArray("/R4/Get/Search/ab") + '\0' + "cd/R4/Set/Mute/"},
                  {"/R4/Get/Search/ab", "/R4/Set/Mute/"}, false}),
    [](const ::testing::TestParamInfo<SplitCase>& i) { return std::string(i.param.name); });

// The wait for the rest of a value ends, but the next command was cut too.
TEST(SplitReads, AHeldRequestHandedOutKeepsTheCutNextCommand)
{
    RemoteRequestSplitter splitter;
    EXPECT_TRUE(splitter.feed("/R4/Set/Systemvolume/:7/R4/Get/Curr").isEmpty());
    EXPECT_EQ(splitter.takeHeld(), QStringList{"/R4/Set/Systemvolume/:7"});
    EXPECT_EQ(splitter.feed("entdata"), QStringList{Current});
}

TEST(SplitReads, AHundredQueriesWrittenBackToBackAreAHundredRequests)
{
    RemoteRequestSplitter splitter;
    const QStringList got = splitter.feed(QByteArray("/R4/Get/Currentdata").repeated(100));
    EXPECT_EQ(got.size(), 100);
    EXPECT_EQ(got.count(Current), 100);
}

// A client that starts a request and never ends it holds a bounded amount.
TEST(SplitReads, WhatWaitsForTheRestIsBounded)
{
    RemoteRequestSplitter splitter(1024);
    splitter.feed("/R4/Get/Search/");
    for (int i = 0; i < 100; ++i) {
        splitter.feed(QByteArray(100, 'a'));
        EXPECT_LE(splitter.heldBytes(), 1024);
    }
    // Dropped, and what follows is read afresh.
    EXPECT_EQ(splitter.feed("/R4/Set/Mute/"), QStringList{"/R4/Set/Mute/"});
}

} // namespace
