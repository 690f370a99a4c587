// The decoders of what travels inside UART frames. The first byte picks the
// decoder; whatever a decoder reads back, encoding it and decoding again
// must give the same record.

#include "fuzz/FuzzSupport.h"
#include "mediahost/serial/Payloads.h"

#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool sameResume(const PlayFileinfo& a, const PlayFileinfo& b)
{
    return a.minute == b.minute && a.deviceIdText() == b.deviceIdText() && a.pathText() == b.pathText();
}

void browserPage(const QByteArray& data, Payloads::NameLength length)
{
    const std::optional<Payloads::BrowserPage> page = Payloads::parseBrowserPage(data, length);
    if (!page)
        return;
    const std::optional<Payloads::BrowserPage> again =
        Payloads::parseBrowserPage(Payloads::browserPageData(*page, length), length);
    require(again && again->entries.size() == page->entries.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray payload = bytesOf(data + 1, size - 1);
    switch (data[0] % 8) {
    case 0:
        (void)Payloads::parseHeartbeatData(payload);
        break;
    case 1:
        if (const auto answer = Payloads::parseHeartbeatAnswer(payload))
            require(Payloads::parseHeartbeatAnswer(Payloads::heartbeatAnswerData(*answer)).has_value());
        break;
    case 2:
        (void)Payloads::parseCurrentFileBlock(payload);
        break;
    case 3: {
        const PlayFileinfo resume = Payloads::parseResumeAnswer(payload);
        require(sameResume(resume, Payloads::parseResumeAnswer(Payloads::resumeAnswerData(resume))));
        break;
    }
    case 4:
        (void)Payloads::parseResumeRecordWrite(payload);
        break;
    case 5:
        browserPage(payload, Payloads::NameLength::OneByte);
        break;
    case 6:
        browserPage(payload, Payloads::NameLength::TwoBytes);
        break;
    case 7:
        (void)Payloads::readUtf16BE(payload, 1, int(payload.size()));
        (void)Payloads::readLE32(payload, 1);
        (void)Payloads::readBE32(payload, int(payload.size()) - 2);
        break;
    }
    return 0;
}
