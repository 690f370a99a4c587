#include "mediahost/protocol/RemoteCommand.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include <QStringList>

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

// The fields of a Fields value: ":" before each, plain decimal digits, a
// minus sign where the field is signed; nothing for a field that is no number.
std::optional<int> fieldValue(const RemoteValueField& field, const QString& text)
{
    const bool negative = field.isSigned && text.startsWith(QLatin1Char('-'));
    const std::optional<qlonglong> magnitude = numberValue(negative ? text.mid(1) : text);
    if (!magnitude)
        return std::nullopt;
    return int(std::clamp<qlonglong>(negative ? -*magnitude : *magnitude, std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max()));
}

std::optional<QVector<int>> fieldValues(const RemoteCommandRow& row, const QString& value)
{
    if (!value.startsWith(QLatin1Char(':')))
        return std::nullopt;
    const QStringList parts = value.mid(1).split(QLatin1Char(':'));
    if (parts.size() < row.requiredFields || parts.size() > row.fieldCount)
        return std::nullopt;
    QVector<int> values;
    for (int i = 0; i < parts.size(); ++i) {
        const RemoteValueField& field = row.fields[i];
        const std::optional<int> v = fieldValue(field, parts.at(i));
        if (!v || *v < field.minValue || *v > field.maxValue)
            return std::nullopt;
        values.append(*v);
    }
    return values;
}

// A field value cut by the network may go on while a digit, a sign or
// another field could still come and mend or change it.
bool fieldsMayGrow(const RemoteCommandRow& row, const QString& request)
{
    if (row.maxLength != Unbounded && request.size() >= row.maxLength)
        return false;
    const QString value = request.mid(row.valueAt);
    if (value.isEmpty())
        return true;
    if (!value.startsWith(QLatin1Char(':')))
        return false;
    const QStringList parts = value.mid(1).split(QLatin1Char(':'));
    if (parts.size() > row.fieldCount)
        return false;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        const std::optional<int> v = fieldValue(row.fields[i], parts.at(i));
        if (!v || *v < row.fields[i].minValue || *v > row.fields[i].maxValue)
            return false;
    }
    const RemoteValueField& field = row.fields[parts.size() - 1];
    const QString& last = parts.last();
    if (last.isEmpty() || (field.isSigned && last == QLatin1String("-")))
        return true;
    const std::optional<int> v = fieldValue(field, last);
    if (!v)
        return false;
    if (parts.size() < row.fieldCount)
        return true; // a further field may follow
    const qlonglong bound = std::max(std::abs(qlonglong(field.minValue)), std::abs(qlonglong(field.maxValue)));
    return *v != 0 && std::abs(qlonglong(*v)) <= bound / 10;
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

// Test signals: seconds, level in dBFS (never above -10: the sweep's peak,
// the noise's RMS with its peaks held at -10), and the output rate.
constexpr RemoteValueField sweepFields[] = {{1, 10, false}, {-80, -10, true}, {44100, 96000, false}};
constexpr RemoteValueField pinkFields[] = {{1, 3600, false}, {-80, -15, true}, {44100, 96000, false}};
constexpr int testsignalMaxLength = 64;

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
        // ":SECONDS:LEVEL" with an optional ":RATE"; stop and renew have no value.
        {"/R4/Set/Testsignal/sweep/", Kind::TestsignalSweep, Value::Fields, 25, 25, testsignalMaxLength, false, false,
         0, 0, Unbounded, sweepFields, 3, 2},
        {"/R4/Set/Testsignal/pink/", Kind::TestsignalPink, Value::Fields, 24, 24, testsignalMaxLength, false, false,
         0, 0, Unbounded, pinkFields, 3, 2},
        {"/R4/Set/Testsignal/stop", Kind::TestsignalStop, Value::None, 0, 0, Unbounded, false, false},
        {"/R4/Set/Testsignal/renew", Kind::TestsignalRenew, Value::None, 0, 0, Unbounded, false, false},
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
        *command = RemoteCommand{row.kind, {}, 0, {}};
        if (row.value == RemoteCommandValue::Text)
            command->text = request.mid(row.valueAt);
        if (row.value == RemoteCommandValue::Fields) {
            const std::optional<QVector<int>> fields = fieldValues(row, request.mid(row.valueAt));
            if (!fields)
                return nullptr;
            command->fields = *fields;
            return &row;
        }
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
    RemoteCommand command{RemoteCommandKind::Mute, {}, 0, {}};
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
    if (row->value == RemoteCommandValue::Fields)
        return fieldsMayGrow(*row, request);
    return row->wholeTextLength == Unbounded || request.size() - row->valueAt < row->wholeTextLength;
}

bool expectsAnswer(RemoteCommandKind kind)
{
    for (const RemoteCommandRow& row : remoteCommandTable())
        if (row.kind == kind)
            return row.answered;
    return false;
}
