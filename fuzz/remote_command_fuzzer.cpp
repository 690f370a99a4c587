// The remote server's request reader: any bytes a TCP client sends.

#include "fuzz/FuzzSupport.h"
#include "mediahost/protocol/RemoteCommand.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString request = remoteRequestText(bytesOf(data, size));
    const std::optional<RemoteCommand> command = parseRemoteCommand(request);
    // A command's text value is always the tail of the request.
    if (command && !command->text.isEmpty() && !request.endsWith(command->text))
        std::abort();
    if (command)
        (void)expectsAnswer(command->kind);
    // Whether the server waits for more of it.
    (void)remoteRequestMayGrow(request);
    return 0;
}
