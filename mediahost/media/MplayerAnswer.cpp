#include "mediahost/media/MplayerAnswer.h"

#include <cmath>
#include <limits>

namespace {

enum class Value {
    Quoted,        // after the last "=", without its first and last character
    QuotedToComma, // the same, up to its first ","
    AfterColon,    // after the last ":"
    Number,        // from the value position on, read as a float
};

struct AnswerRule {
    const char* prefix;
    MplayerAnswerKind kind;
    Value value;
    int valueAt; // numbers only: character position of the value
};

// Tried in order; the first prefix the line starts with decides.
const AnswerRule rules[] = {
    {"ANS_AUDIO_CODEC", MplayerAnswerKind::AudioCodec, Value::Quoted, 0},
    {"ANS_AUDIO_SAMPLES", MplayerAnswerKind::AudioSamples, Value::QuotedToComma, 0},
    {"ANS_AUDIO_BITRATE", MplayerAnswerKind::AudioBitrate, Value::Quoted, 0},
    {"ANS_META_ALBUM", MplayerAnswerKind::MetaAlbum, Value::Quoted, 0},
    {"ANS_META_ARTIST", MplayerAnswerKind::MetaArtist, Value::Quoted, 0},
    {" author", MplayerAnswerKind::Author, Value::AfterColon, 0},
    {"ANS_LENGTH", MplayerAnswerKind::Length, Value::Number, 11},
    {"ANS_TIME_POSITION", MplayerAnswerKind::TimePosition, Value::Number, 18},
    {"ANS_PERCENT_POSITION", MplayerAnswerKind::PercentPosition, Value::Number, 21},
};

QString quotedValue(const QString& line)
{
    const QString value = line.mid(line.lastIndexOf(QLatin1Char('=')) + 1);
    return value.size() < 2 ? QString() : value.mid(1, value.size() - 2);
}

// Callers truncate to whole numbers: keep it finite and within int range.
double boundedNumber(const QString& text)
{
    bool ok = false;
    const double n = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(n))
        return 0;
    constexpr double Limit = std::numeric_limits<qint32>::max();
    return qBound(-Limit, n, Limit);
}

} // namespace

MplayerAnswer parseMplayerAnswer(const QString& line)
{
    for (const AnswerRule& rule : rules) {
        if (!line.startsWith(QLatin1String(rule.prefix)))
            continue;
        MplayerAnswer answer;
        answer.kind = rule.kind;
        switch (rule.value) {
        case Value::Quoted:
            answer.text = quotedValue(line);
            break;
        case Value::QuotedToComma: {
            const QString value = quotedValue(line);
            answer.text = value.left(value.indexOf(QLatin1Char(',')));
            break;
        }
        case Value::AfterColon:
            answer.text = line.mid(line.lastIndexOf(QLatin1Char(':')) + 1);
            break;
        case Value::Number:
            answer.number = boundedNumber(line.mid(rule.valueAt));
            break;
        }
        return answer;
    }
    return {};
}
