// The panel link's receiving side: frames assembled across reads, read
// requests and writes dispatched (keys, output blocks, System writes, the
// browser, upgrade answers). The option bit says whether the DSP data has
// been synchronised (before that nothing is answered).

#include "fuzz/LinkFuzzing.h"
#include "mediahost/serial/Serial.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startQuietQt();
    fuzzStick();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzStick& stick = fuzzStick();
    Serial link;
    link.setDeviceRoot(stick.root);
    link.setDeviceList({stick.device});
    link.setPlayingFile(stick.playing);
    link.setUpgradeProgram(QString());
    if (size && (data[0] & 1))
        link.setDspReady();
    forEachRead(data, size, [&](const QByteArray& read) { link.receive(read); });
    return 0;
}
