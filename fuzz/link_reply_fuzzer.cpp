// The tuner's receive path: 64-byte input reports through the reply
// assembler and the reply parser into the image, with the command queue in
// every state. The first byte picks the state; the rest arrives as reports.

#include "fuzz/LinkHeads.h"
#include "fuzz/QuietNotifier.h"
#include "tuner/model/CKTV_Data.h"

#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QuietNotifier quiet;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static CKTV_Data model; // replies write records of its image; any bytes are fine there
    CKTVCommand engine(model);
    const LinkGuard hold(engine.Lock());
    if (std::unique_ptr<CSendData> head = headCommand(engine, data[0]))
        engine.Add(std::move(head));
    uint8_t report[protocol::kReportSize];
    for (size_t at = 1; at < size; at += protocol::kReportData) {
        std::memset(report, 0, sizeof report);
        std::memcpy(report + 1, data + at, std::min(protocol::kReportData, size - at));
        if (engine.FeedReport(report) && engine.Head())
            engine.PopHead();
    }
    return 0;
}
