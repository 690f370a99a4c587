#include "mediahost/protocol/RemoteRequestSplitter.h"

#include "mediahost/protocol/RemoteCommand.h"

#include <algorithm>
#include <vector>

namespace {

// Where a prefix of the table begins, in order. The prefixes all begin with
// "/R4/" and hold it nowhere else, so two of them never overlap.
std::vector<int> requestStarts(const QByteArray& bytes)
{
    std::vector<int> starts;
    for (const RemoteCommandRow& row : remoteCommandTable())
        for (int at = bytes.indexOf(row.prefix); at >= 0; at = bytes.indexOf(row.prefix, at + 1))
            starts.push_back(at);
    std::sort(starts.begin(), starts.end());
    return starts;
}

// The longest end of `bytes`, at most `room` long, that begins a prefix
// without being all of it: the next request may be cut there.
int partialPrefixAtEnd(const QByteArray& bytes, int room)
{
    int longest = 0;
    for (const RemoteCommandRow& row : remoteCommandTable()) {
        const QByteArray prefix(row.prefix);
        for (int k = std::min(int(prefix.size()) - 1, room); k > longest; --k) {
            if (bytes.endsWith(prefix.left(k))) {
                longest = k;
                break;
            }
        }
    }
    return longest;
}

// "/R4/G" or "/R4/S": shorter ends are taken as part of a value.
constexpr int MinCutPrefix = 5;

const RemoteCommandRow* rowStarting(const QByteArray& request)
{
    for (const RemoteCommandRow& row : remoteCommandTable())
        if (request.startsWith(row.prefix))
            return &row;
    return nullptr;
}

// A request typed in a terminal ends with its line: "\n", "\r\n", or the
// "\r" some terminals send alone.
int lineEnd(const QByteArray& request)
{
    const int cr = request.indexOf('\r');
    const int lf = request.indexOf('\n');
    return cr < 0 ? lf : lf < 0 ? cr : std::min(cr, lf);
}

QString requestUpToLineEnd(const QByteArray& request)
{
    const int end = lineEnd(request);
    return remoteRequestText(end < 0 ? request : request.left(end));
}

} // namespace

RemoteRequestSplitter::RemoteRequestSplitter(int maxHeldBytes) : maxHeldBytes_(maxHeldBytes) {}

QStringList RemoteRequestSplitter::feed(const QByteArray& bytes)
{
    const QByteArray stream = held_ + bytes;
    held_.clear();
    const std::vector<int> starts = requestStarts(stream);
    if (starts.empty()) {
        // Nothing of a request: only the start of a prefix is worth keeping.
        held_ = stream.right(partialPrefixAtEnd(stream, int(stream.size())));
        return {};
    }
    QStringList requests;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i)
        requests << requestUpToLineEnd(stream.mid(starts[i], starts[i + 1] - starts[i]));

    const QByteArray last = stream.mid(starts.back());
    const int room = int(last.size()) - int(qstrlen(rowStarting(last)->prefix));
    const int partial = partialPrefixAtEnd(last, room);
    const QByteArray request = last.chopped(partial);
    if (lineEnd(request) >= 0 || !remoteRequestMayGrow(remoteRequestText(request))) {
        requests << requestUpToLineEnd(request);
        held_ = last.right(partial);
    } else {
        held_ = last;
    }
    if (held_.size() > maxHeldBytes_)
        held_.clear();
    return requests;
}

bool RemoteRequestSplitter::holdsRequest() const { return rowStarting(held_) != nullptr; }

QStringList RemoteRequestSplitter::takeHeld()
{
    if (!holdsRequest()) {
        held_.clear();
        return {};
    }
    // A cut next command stays for its rest. Only past "/R4/G" or "/R4/S"
    // and not at a "/" can it be told from the held value: folder paths end
    // with "/", and no playable file's name ends in a piece of a prefix.
    const QByteArray& held = held_;
    int partial = partialPrefixAtEnd(held, int(held.size() - qstrlen(rowStarting(held)->prefix)));
    if (partial < MinCutPrefix || held.endsWith('/'))
        partial = 0;
    const QByteArray request = held.chopped(partial);
    held_ = held.right(partial);
    return {requestUpToLineEnd(request)};
}
