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

// The media library with its command server on TCP and the web remote over
// that server, made once the DSP has returned the resume point.
static MediaLibrary* createLibrary(const HostOptions& options, QObject* parent)
{
    auto* server = new QHttpServer(options.mediaRoot);
    if (!server->listen(options.remotePort))
        qDebug() << "command server cannot listen on port" << options.remotePort << "; no remote clients";
    if (options.httpPort != 0) {
        auto* web = new WebRemote(*server, options.mediaRoot, server, {}, options.timings.web);
        if (!web->listen(options.httpPort))
            qDebug() << "web remote cannot listen on port" << options.httpPort << "; no web pages";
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
