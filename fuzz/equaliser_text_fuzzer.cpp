// The equaliser's text readers: filter-settings lines mapped onto the
// bands, and measurement text put on the frequency grid. The first byte
// picks the reader.

#include "tuner/equaliser/EqImport.h"
#include "tuner/equaliser/FilterText.h"
#include "tuner/equaliser/ResponseText.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

namespace
{

void CheckImport(std::string_view text)
{
    const eq::FilterText parsed = eq::ParseFilterText(text);
    const eq::EqImport imported = eq::MapFilters(parsed.filters);
    // Refused exactly when nothing or more than the 31 bands would be taken.
    if (imported.refused != (parsed.filters.empty() || parsed.filters.size() > 31))
        std::abort();
    for (const eq::BandCodes& b : imported.bands) {
        if (b.frequency < eq::kMinBandHz || b.frequency > eq::kMaxBandHz || b.gainCode < eq::kMinGainCode ||
            b.gainCode > eq::kMaxGainCode || b.bandwidthIndex < eq::kMinBandwidthIndex ||
            b.bandwidthIndex > eq::kMaxBandwidthIndex || b.type < 0 || b.type > 2)
            std::abort();
    }
    eq::FormatFilterText(imported.bands);
}

void CheckResponse(std::string_view text)
{
    const eq::ResponseText parsed = eq::ParseResponseText(text);
    if (!parsed.Ok())
        return;
    for (size_t i = 1; i < parsed.points.size(); ++i)
        if (!(parsed.points[i - 1].hz < parsed.points[i].hz))
            std::abort();
    for (double db : eq::ResponseOnGrid(parsed.points))
        if (!std::isfinite(db))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1)
        CheckResponse(text);
    else
        CheckImport(text);
    return 0;
}
