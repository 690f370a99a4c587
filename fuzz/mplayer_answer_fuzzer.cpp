// The reader of mplayer's slave-mode answers: any text the player prints,
// split into lines and decoded as the player's reader does.

#include "fuzz/FuzzSupport.h"
#include "mediahost/media/MplayerAnswer.h"

#include <cmath>
#include <cstdlib>
#include <limits>

using Kind = MplayerAnswerKind;

namespace {

bool isNumberKind(Kind kind)
{
    return kind == Kind::Length || kind == Kind::TimePosition || kind == Kind::PercentPosition;
}

void check(const QString& line)
{
    const MplayerAnswer answer = parseMplayerAnswer(line);
    // Callers make an int of a number: it must be finite and fit.
    if (!std::isfinite(answer.number) || std::fabs(answer.number) > std::numeric_limits<qint32>::max())
        std::abort();
    // A number answer has no text, a text answer no number, anything else neither.
    if (isNumberKind(answer.kind) ? !answer.text.isEmpty() : answer.number != 0)
        std::abort();
    if (answer.kind == Kind::Other && !answer.text.isEmpty())
        std::abort();
    // A text answer is a piece of its line.
    if (!line.contains(answer.text))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const QByteArray& bytes : bytesOf(data, size).split('\n'))
        check(QString::fromLocal8Bit(bytes));
    return 0;
}
