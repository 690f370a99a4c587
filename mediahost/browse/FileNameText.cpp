#include "mediahost/browse/FileNameText.h"

#include <QTextCodec>

#include <optional>

#include <iconv.h>

namespace {

bool isUtf8(const QByteArray& bytes)
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

// Strict: any byte sequence that is no GBK character fails the whole name.
std::optional<QString> fromGbk(const QByteArray& bytes)
{
    const iconv_t cd = ::iconv_open("UTF-8", "GBK");
    if (cd == iconv_t(-1))
        return std::nullopt;
    QByteArray in = bytes;
    // Even one byte may be a character of three bytes in UTF-8 (0x80, the euro sign).
    QByteArray out(bytes.size() * 3 + 4, '\0');
    char* inAt = in.data();
    char* outAt = out.data();
    size_t inLeft = size_t(in.size());
    size_t outLeft = size_t(out.size());
    const size_t done = ::iconv(cd, &inAt, &inLeft, &outAt, &outLeft);
    ::iconv_close(cd);
    if (done == size_t(-1) || inLeft != 0)
        return std::nullopt;
    return QString::fromUtf8(out.constData(), int(out.size() - int(outLeft)));
}

} // namespace

QString readableFileName(const QByteArray& bytes)
{
    if (isUtf8(bytes))
        return QString::fromUtf8(bytes);
    if (const std::optional<QString> gbk = fromGbk(bytes))
        return *gbk;
    return QString::fromUtf8(bytes);
}

bool isTextFileName(const QByteArray& bytes) { return isUtf8(bytes) && QString::fromUtf8(bytes).toUtf8() == bytes; }
