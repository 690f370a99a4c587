#include "mediahost/app/CommandLine.h"

#include <QCommandLineParser>

namespace {

// A port number within [lowest, 65535], or "any"; nothing otherwise.
std::optional<int> portOption(const QString& value, uint lowest)
{
    if (value == QLatin1String("any"))
        return AnyPort;
    bool ok = false;
    const uint port = value.toUInt(&ok);
    if (!ok || port < lowest || port > 65535)
        return std::nullopt;
    return int(port);
}

} // namespace

std::optional<HostOptions> parseHostOptions(const QStringList& arguments, QString* message)
{
    HostOptions options;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Media host of the processor board"));
    parser.addHelpOption();
    const QCommandLineOption dsp(QStringLiteral("dsp-port"),
                                 QStringLiteral("UART of the DSP microcontroller (default %1).").arg(options.dspPort),
                                 QStringLiteral("device"), options.dspPort);
    const QCommandLineOption panel(QStringLiteral("panel-port"),
                                   QStringLiteral("UART of the panel microcontroller (default %1).").arg(options.panelPort),
                                   QStringLiteral("device"), options.panelPort);
    const QCommandLineOption media(QStringLiteral("media-root"),
                                   QStringLiteral("Where storage devices are mounted (default %1).").arg(options.mediaRoot),
                                   QStringLiteral("folder"), options.mediaRoot);
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("TCP port of the command server, any for a free one (default %1).")
                                      .arg(options.remotePort),
                                  QStringLiteral("port"), QString::number(options.remotePort));
    const QCommandLineOption http(QStringLiteral("http-port"),
                                  QStringLiteral("TCP port of the web remote, any for a free one, 0 for none (default %1).")
                                      .arg(options.httpPort),
                                  QStringLiteral("port"), QString::number(options.httpPort));
    parser.addOptions({dsp, panel, media, port, http});
    if (!parser.parse(arguments)) {
        *message = parser.errorText();
        return std::nullopt;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        *message = parser.helpText();
        return std::nullopt;
    }
    const std::optional<int> tcpPort = portOption(parser.value(port), 1);
    if (!tcpPort) {
        *message = QStringLiteral("--port needs a number from 1 to 65535 or any");
        return std::nullopt;
    }
    const std::optional<int> httpPort = portOption(parser.value(http), 0);
    if (!httpPort) {
        *message = QStringLiteral("--http-port needs a number from 0 to 65535 or any");
        return std::nullopt;
    }
    options.dspPort = parser.value(dsp);
    options.panelPort = parser.value(panel);
    options.mediaRoot = parser.value(media);
    options.remotePort = *tcpPort;
    options.httpPort = *httpPort;
    if (!parser.positionalArguments().isEmpty()) {
        *message = QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first());
        return std::nullopt;
    }
    return options;
}
