// The device scan's readers of `lsblk -f -P` and `mount -l` output. The input
// is the lsblk text, a zero byte, then the mount text.

#include "fuzz/FuzzSupport.h"
#include "mediahost/media/StorageScan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = bytesOf(data, size);
    const int split = input.indexOf('\0');
    const QString lsblk = QString::fromUtf8(split < 0 ? input : input.left(split));
    const QString mount = split < 0 ? QString() : QString::fromUtf8(input.mid(split + 1));
    for (const QString& line : usbLsblkLines(lsblk)) {
        const LsblkLine parsed = parseLsblkLine(line);
        if (parsed.isMounted() || !mount.isEmpty())
            (void)labelFromMountOutput(mount, parsed.device.mountPoint);
    }
    return 0;
}
