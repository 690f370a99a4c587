// The DSP link's receiving side: frame assembly across reads and the
// dispatcher of every answer (start-up reads, heartbeat answers with their
// operations and the folder browser they drive, upgrade relays). The option
// bit marks the System settings as changed here (answers then leave them).

#include "fuzz/LinkFuzzing.h"
#include "mediahost/serial/DSPSerial.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startQuietQt();
    fuzzStick();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzStick& stick = fuzzStick();
    DSPSerial link;
    link.setDeviceRoot(stick.root);
    link.setDeviceList({stick.device});
    link.setPlayingFile(stick.playing);
    if (size && (data[0] & 1))
        link.markLocallyChanged();
    forEachRead(data, size, [&](const QByteArray& read) { link.receive(read); });
    return 0;
}
