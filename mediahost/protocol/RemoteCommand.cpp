#include "mediahost/protocol/RemoteCommand.h"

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

// Decimal; anything unreadable is 0.
qlonglong numberValue(const QString& text)
{
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok, 10);
    return ok ? n : 0;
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
        {"/R4/Set/Playbackstatus/", Kind::Playbackstatus, Value::Text, 23, 23, Unbounded, false, false},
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
        const qlonglong number = numberValue(request.mid(row.valueAt));
        if (number < row.minValue || number > row.maxValue)
            return nullptr;
        command->number = quint8(number);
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

bool expectsAnswer(RemoteCommandKind kind)
{
    for (const RemoteCommandRow& row : remoteCommandTable())
        if (row.kind == kind)
            return row.answered;
    return false;
}
