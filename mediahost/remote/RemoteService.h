#pragma once
// The command side of the remote protocol, free of any transport: the state
// object its queries report, and one table (RemoteService.cpp) that gives
// every command text its syntax, its handler and whether it is answered.
// A transport hands each request text to execute() and sends back what it
// returns: QHttpServer does so for TCP clients.

#include "mediahost/core/RemoteCommandServer.h"
#include "mediahost/remote/RemoteCommand.h"

#include <QByteArray>
#include <QJsonObject>

#include <vector>

class RemoteService;

// One row of the command table.
struct RemoteCommandRow {
    const char* prefix;
    RemoteCommandKind kind;
    RemoteCommandValue value;
    int valueAt;   // character position of the value, from the start of the request
    int minLength; // request length bounds, inclusive (RemoteCommandRow::Unbounded: none)
    int maxLength;
    bool exact;    // the request must be the prefix itself
    bool answered; // may be answered (a missing folder or an empty search is not)
    // What the command does; returns the answer, empty for none.
    QByteArray (RemoteService::*run)(const RemoteCommand&);

    static constexpr int Unbounded = -1;
};

// In the order the prefixes are tried.
const std::vector<RemoteCommandRow>& remoteCommandTable();

class RemoteService : public RemoteCommandServer {
    Q_OBJECT
public:
    // `mediaRoot` is where storage devices are mounted: a folder query for it
    // lists the devices, and folder queries outside it are refused.
    explicit RemoteService(const QString& mediaRoot = QStringLiteral("/run/media"), QObject* parent = nullptr);

    // Runs one request text (as remoteRequestText reads it) through the
    // command table: the answer bytes, empty when the command gets none.
    QByteArray execute(const QString& request);

    void setField(const QString& key, const QJsonValue& value) override;
    QJsonValue field(const QString& key) const { return state_.value(key); }

    // A client has connected: refresh the settings it will read.
    void announceClient() { emit GetSysData(); }

public slots:
    // The library has stored the results of the search being executed.
    void sendsearchresult() override { searchDone_ = true; }

signals:
    // A field of the state object has taken a new value.
    void fieldChanged(QString key);

private:
    friend const std::vector<RemoteCommandRow>& remoteCommandTable();

    QByteArray currentData(const RemoteCommand&);
    QByteArray folder(const RemoteCommand& command);
    QByteArray search(const RemoteCommand& command);
    QByteArray playFile(const RemoteCommand& command);
    QByteArray systemVolume(const RemoteCommand& command);
    QByteArray playbackStatus(const RemoteCommand& command);
    QByteArray soundSource(const RemoteCommand& command);
    QByteArray playbackMode(const RemoteCommand& command);
    QByteArray mute(const RemoteCommand&);

    bool insideMediaRoot(const QString& folder) const;

    QString mediaRoot_;
    QJsonObject state_;
    bool searchDone_ = false;
};
