#pragma once
// Cuts the byte stream of one remote connection into request texts, free of
// I/O. A client may write several commands at once, and TCP may bring them in
// one read or cut one across two: a request begins wherever a prefix of the
// command table begins (the whole prefix, so a path that merely contains
// "R4" is never cut) and ends where the next begins.
//
// A request also ends with its line ("\n" or "\r\n", as nc and telnet send
// it), which is not part of it.
//
// The last request of a read may still grow (a number or a path cut by the
// network): it is held, and handed out when the next read begins a request
// or ends its line, or when the transport decides no more is coming
// (takeHeld()). A request that cannot grow (a query without a value, the
// mute toggle, a number that is whole: remoteRequestMayGrow) is handed out
// at once, so a client that writes such commands one at a time is answered
// at once.

#include <QByteArray>
#include <QStringList>

class RemoteRequestSplitter {
public:
    // What may wait for the rest of a request; beyond, it is dropped, so a
    // client that never finishes one cannot grow the memory without limit.
    static constexpr int DefaultMaxHeldBytes = 16 * 1024;

    explicit RemoteRequestSplitter(int maxHeldBytes = DefaultMaxHeldBytes);

    // The requests that `bytes` completes, in order, each as the command
    // reader takes it (UTF-8 up to its first zero byte).
    QStringList feed(const QByteArray& bytes);
    // The held request, if any. The start of a next command cut after it
    // stays held; reset() forgets everything (for a new connection).
    QStringList takeHeld();
    void reset() { held_.clear(); }
    // A request is waiting for the rest of it. (The start of a prefix alone
    // may wait for ever: it is a few bytes, and nothing without the rest.)
    bool holdsRequest() const;
    int heldBytes() const { return held_.size(); }

private:
    QByteArray held_;
    const int maxHeldBytes_;
};
