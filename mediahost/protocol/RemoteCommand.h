#pragma once
// Reading a request of the remote protocol, free of I/O: a request text in,
// the command it names (with its value) out. The syntax of every command is
// a row of the table below; the server keeps a handler per kind
// (RemoteService.cpp), and r4ctl reads a row to know whether an answer will
// come.

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>
#include <vector>

enum class RemoteCommandKind {
    Currentdata,
    Folder,
    Search,
    File,
    Systemvolume,
    Playbackstatus,
    Soundsource,
    Playbackmode,
    Mute,
    TestsignalSweep,
    TestsignalPink,
    TestsignalStop,
    TestsignalRenew,
};

// What follows the prefix: nothing, a text, a decimal number, or decimal
// fields each after a ":" (RemoteCommandRow::fields).
enum class RemoteCommandValue { None, Text, Number, Fields };

// One field of a Fields value: its range, and whether it is signed ("-12").
struct RemoteValueField {
    int minValue;
    int maxValue;
    bool isSigned;
};

struct RemoteCommand {
    RemoteCommandKind kind;
    QString text;      // the value of text commands (folder, search, file, status)
    quint8 number = 0; // the value of number commands, within the row's range
    QVector<int> fields; // the values of field commands, within their ranges
};

// One row of the command table: the syntax of one command.
struct RemoteCommandRow {
    const char* prefix;
    RemoteCommandKind kind;
    RemoteCommandValue value;
    int valueAt;   // character position of the value, from the start of the request
    int minLength; // request length bounds, inclusive (RemoteCommandRow::Unbounded: none)
    int maxLength;
    bool exact;    // the request must be the prefix itself
    bool answered; // may be answered (a missing folder or an empty search is not)
    // Number commands: the values the DSP takes. Any other, and a value that
    // is not a plain decimal number, is refused like an unknown command.
    int minValue = 0;
    int maxValue = 0;
    // Text commands: a value this long is whole, more would only spoil it
    // (RemoteCommandRow::Unbounded: a text may always go on).
    int wholeTextLength = Unbounded;
    // Fields commands: the fields in order, the first `requiredFields` of
    // them required, the rest optional.
    const RemoteValueField* fields = nullptr;
    int fieldCount = 0;
    int requiredFields = 0;

    static constexpr int Unbounded = -1;
};

// In the order the prefixes are tried.
const std::vector<RemoteCommandRow>& remoteCommandTable();

// The request as the server reads it: UTF-8 up to the first zero byte.
QString remoteRequestText(const QByteArray& received);

// The first prefix of the table that the request contains decides; nothing
// when none matches, or the request fails that prefix's length condition or
// value range.
std::optional<RemoteCommand> parseRemoteCommand(const QString& request);
// The same, with the table row that decided.
const RemoteCommandRow* matchRemoteCommand(const QString& request, RemoteCommand* command);

// Whether more characters could still change what a request that begins
// with a prefix of the table says. A command without a value cannot grow,
// nor a number that one more digit would take out of its range or length
// (or that one more digit could not mend), nor a text as long as its row's
// whole length; a number that may go on, a path or a search text can.
bool remoteRequestMayGrow(const QString& request);

// Queries that may be answered (a missing folder or an empty search is not).
bool expectsAnswer(RemoteCommandKind kind);
