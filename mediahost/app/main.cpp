// mediahost: the headless program of the processor board.

#include "mediahost/app/DebugLog.h"
#include "mediahost/app/CommandLine.h"
#include "mediahost/app/appinit.h"
#include "mediahost/media/MusicBox.h"
#include "mediahost/remote/QHttpServer.h"
#include "mediahost/remote/WebRemote.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QTextCodec>

#include <cstdio>

#include <malloc.h>

static quint16 listenPort(int option) { return option == AnyPort ? 0 : quint16(option); }

static QString portName(int option) { return option == AnyPort ? QStringLiteral("any") : QString::number(option); }

// The media library with its command server on TCP and the web remote over
// that server, made once the DSP has returned the resume point. Each server
// that listens logs its port: with "any", that is how a client learns it.
static MediaLibrary* createLibrary(const HostOptions& options, QObject* parent)
{
    auto* server = new QHttpServer(options.mediaRoot);
    if (server->listen(listenPort(options.remotePort)))
        qDebug() << "command server listens on port" << server->serverPort();
    else
        qDebug().noquote() << "command server cannot listen on port" << portName(options.remotePort) << "; no remote clients";
    if (options.httpPort != 0) {
        auto* web = new WebRemote(*server, options.mediaRoot, server, {}, options.timings.web);
        if (web->listen(listenPort(options.httpPort)))
            qDebug() << "web remote listens on port" << web->serverPort();
        else
            qDebug().noquote() << "web remote cannot listen on port" << portName(options.httpPort) << "; no web pages";
    }
    return new MusicBox(options, parent, server);
}

int main(int argc, char* argv[])
{
    // Remote answers of a megabyte come and go with each client. A fixed
    // threshold keeps such buffers mapped on their own, so freeing one gives the
    // memory back to the board; glibc's sliding threshold would move them into
    // the heap, where fragments hold it for good.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    QCoreApplication app(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    installDebugLog();

    QString message;
    std::optional<HostOptions> options = parseHostOptions(app.arguments(), &message);
    if (!options) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(message));
        return message.startsWith(QLatin1String("Usage")) ? 0 : 2;
    }
    // Paths given on the command line mean what they meant where it was typed.
    for (QString* path : {&options->dspPort, &options->panelPort, &options->mediaRoot})
        if (!path->isEmpty())
            *path = QDir::cleanPath(QDir::current().absoluteFilePath(*path));
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    const HostOptions host = *options;
    appinit init(host, [host](QObject* parent) { return createLibrary(host, parent); });
    return app.exec();
}
