#include "mediahost/remote/RemoteCommand.h"

#include "mediahost/remote/RemoteService.h"

namespace {

bool lengthFits(const RemoteCommandRow& row, const QString& request)
{
    if (row.exact)
        return request == QLatin1String(row.prefix);
    return request.size() >= row.minLength
        && (row.maxLength == RemoteCommandRow::Unbounded || request.size() <= row.maxLength);
}

// Decimal; anything unreadable is 0.
quint8 numberValue(const QString& text)
{
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok, 10);
    return ok ? quint8(n) : 0;
}

} // namespace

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
        else if (row.value == RemoteCommandValue::Number)
            command->number = numberValue(request.mid(row.valueAt));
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
