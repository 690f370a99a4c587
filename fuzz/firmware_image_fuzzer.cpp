// The firmware image loader: any bytes under each kind of file name, and an
// image that loads cut into the update's packets to the end. The first byte
// picks the name (.dsp, .contr, neither) and whether the bytes are padded to
// a combined file's size.

#include "fuzz/QuietNotifier.h"
#include "tuner/protocol/FirmwareImage.h"
#include "tuner/protocol/FirmwarePackets.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QuietNotifier quiet;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* names[] = {"update.dsp", "panel.contr", "update.DSP", "firmware"};
    const char* name = names[data[0] & 3];
    std::vector<uint8_t> bytes(data + 1, data + size);
    if (data[0] & 4)
        bytes.resize(std::max(bytes.size(), firmware::kCombinedFileSize + (data[0] >> 3)));
    const firmware::LoadResult loaded = firmware::ParseImage(name, bytes.data(), bytes.size());
    if (loaded.error != firmware::LoadError::kNone)
        return 0;
    if (loaded.image.bytes.empty() || loaded.image.bytes.size() > bytes.size())
        std::abort();
    firmware::PacketSequence packets;
    packets.Load(loaded.image, loaded.image.checksum);
    for (int requests = 0; !packets.Finished(); ++requests) {
        for (const firmware::Packet& p : packets.Next())
            if (p.payload.size() > 64)
                std::abort();
        if (requests > 1 << 20)
            std::abort(); // the sequence never ends
    }
    return 0;
}
