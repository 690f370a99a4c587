#include "mediahost/protocol/RemoteCommand.h"

#include <algorithm>
#include <limits>

namespace {

using Kind = RemoteCommandKind;
using Value = RemoteCommandValue;
constexpr int Unbounded = RemoteCommandRow::Unbounded;

bool lengthFits(const RemoteCommandRow& row, const QString& request)
{
    if (row.exact)
        return request == QLatin1String(row.prefix);
    return request.size() >= row.minLength
        && (row.maxLength == RemoteCommandRow::Unbounded || request.size() <= row.maxLength);
}

bool isDecimal(const QString& text)
{
    return !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// Plain decimal digits only: no sign, no space, no exponent, no base. Too
// many digits for any range read as out of range.
std::optional<qlonglong> numberValue(const QString& text)
{
    if (!isDecimal(text))
        return std::nullopt;
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok, 10);
    return ok ? n : std::numeric_limits<qlonglong>::max();
}

const RemoteCommandRow* rowStarting(const QString& request)
{
    for (const RemoteCommandRow& row : remoteCommandTable())
        if (request.startsWith(QLatin1String(row.prefix)))
            return &row;
    return nullptr;
}

bool numberMayGrow(const RemoteCommandRow& row, const QString& request)
{
    if (row.maxLength != Unbounded && request.size() >= row.maxLength)
        return false;
    const QString digits = request.mid(row.valueAt);
    if (digits.isEmpty())
        return true; // the separator or the first digit is still to come
    const std::optional<qlonglong> number = numberValue(digits);
    // A leading zero is no way to write a number the table takes.
    return number && digits != QLatin1String("0") && *number <= row.maxValue / 10;
}

} // namespace

const std::vector<RemoteCommandRow>& remoteCommandTable()
{
    // prefix, kind, value, at, min, max, exact, answered, and for numbers the
    // range: volume codes 0-120 (the tuner's master volume), sources 0-5
    // (5 the built-in player), play modes 0-4.
    static const std::vector<RemoteCommandRow> table{
        {"/R4/Get/Currentdata", Kind::Currentdata, Value::None, 0, 0, Unbounded, true, true},
        {"/R4/Get/Folder/", Kind::Folder, Value::Text, 14, 0, Unbounded, false, true},
        {"/R4/Get/Search/", Kind::Search, Value::Text, 15, 0, Unbounded, false, true},
        {"/R4/Set/File/", Kind::File, Value::Text, 12, 12, Unbounded, false, false},
        {"/R4/Set/Systemvolume/", Kind::Systemvolume, Value::Number, 22, 22, 28, false, false, 0, 120},
        // "1" and "2" are the statuses acted on: one character is whole.
        {"/R4/Set/Playbackstatus/", Kind::Playbackstatus, Value::Text, 23, 23, Unbounded, false, false, 0, 0, 1},
        {"/R4/Set/Soundsource/", Kind::Soundsource, Value::Number, 20, 20, 25, false, false, 0, 5},
        {"/R4/Set/Playbackmode/", Kind::Playbackmode, Value::Number, 21, 21, Unbounded, false, false, 0, 4},
        {"/R4/Set/Mute/", Kind::Mute, Value::None, 0, 0, Unbounded, false, false},
    };
    return table;
}

QString remoteRequestText(const QByteArray& received)
{
    const int zero = received.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? received : received.left(zero));
}

const RemoteCommandRow* matchRemoteCommand(const QString& request, RemoteCommand* command)
{
    for (const RemoteCommandRow& row : remoteCommandTable()) {
        if (!request.contains(QLatin1String(row.prefix)))
            continue;
        if (!lengthFits(row, request))
            return nullptr;
        *command = RemoteCommand{row.kind, {}, 0};
        if (row.value == RemoteCommandValue::Text)
            command->text = request.mid(row.valueAt);
        if (row.value != RemoteCommandValue::Number)
            return &row;
        const std::optional<qlonglong> number = numberValue(request.mid(row.valueAt));
        if (!number || *number < row.minValue || *number > row.maxValue)
            return nullptr;
        command->number = quint8(*number);
        return &row;
    }
    return nullptr;
}

std::optional<RemoteCommand> parseRemoteCommand(const QString& request)
{
    RemoteCommand command{RemoteCommandKind::Mute, {}, 0};
    if (!matchRemoteCommand(request, &command))
        return std::nullopt;
    return command;
}

bool remoteRequestMayGrow(const QString& request)
{
    const RemoteCommandRow* row = rowStarting(request);
    if (!row || row->exact || row->value == RemoteCommandValue::None)
        return false;
    if (row->value == RemoteCommandValue::Number)
        return numberMayGrow(*row, request);
    return row->wholeTextLength == Unbounded || request.size() - row->valueAt < row->wholeTextLength;
}

bool expectsAnswer(RemoteCommandKind kind)
{
    for (const RemoteCommandRow& row : remoteCommandTable())
        if (row.kind == kind)
            return row.answered;
    return false;
}
