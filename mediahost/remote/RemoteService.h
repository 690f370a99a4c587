#pragma once
// The command side of the remote protocol, free of any transport: the state
// object its queries report, and the handler of every kind of command the
// protocol's table (mediahost/protocol/RemoteCommand.cpp) reads. A transport
// hands each request text to execute() and sends back what it returns:
// QHttpServer does so for TCP clients.

#include "mediahost/core/HostOptions.h"
#include "mediahost/core/RemoteCommandServer.h"
#include "mediahost/protocol/RemoteCommand.h"

#include <QByteArray>
#include <QJsonObject>

class RemoteService : public RemoteCommandServer {
    Q_OBJECT
public:
    // `mediaRoot` is where storage devices are mounted: a folder query for it
    // lists the devices, and folder queries outside it are refused.
    explicit RemoteService(const QString& mediaRoot = DefaultMediaRoot, QObject* parent = nullptr);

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
    struct Handler {
        RemoteCommandKind kind;
        // Returns the answer, empty for none.
        QByteArray (RemoteService::*run)(const RemoteCommand&);
    };
    static const Handler handlers[];

    QByteArray currentData(const RemoteCommand&);
    QByteArray folder(const RemoteCommand& command);
    QByteArray search(const RemoteCommand& command);
    QByteArray playFile(const RemoteCommand& command);
    QByteArray systemVolume(const RemoteCommand& command);
    QByteArray playbackStatus(const RemoteCommand& command);
    QByteArray soundSource(const RemoteCommand& command);
    QByteArray playbackMode(const RemoteCommand& command);
    QByteArray mute(const RemoteCommand&);
    QByteArray testsignal(const RemoteCommand& command);
    QByteArray testsignalStop(const RemoteCommand&);
    QByteArray testsignalRenew(const RemoteCommand&);

    bool insideMediaRoot(const QByteArray& folder) const;

    QString mediaRoot_;
    QJsonObject state_;
    bool searchDone_ = false;
};
