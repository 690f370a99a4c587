/*
 * Runs external command-line tools and returns their standard output as text, either blocking
 * (executeLinuxCmd, runLinuxTool) or through LinuxTool's finished signal. Both paths cut the
 * output at its first zero byte through outputText. LinuxTool combines a single-shot deadline
 * timer with the process's finished and start-failure signals, and each of these ends in finish().
 */
#include "mediahost/media/LinuxCommand.h"

#include <QDebug>

namespace {

QString outputText(QByteArray out)
{
    const int zero = out.indexOf('\0');
    if (zero >= 0)
        out.truncate(zero);
    return QString::fromLocal8Bit(out);
}

} // namespace

QString executeLinuxCmd(const QString& command, int timeoutMs)
{
    QStringList arguments = QProcess::splitCommand(command);
    // An empty or blank command starts nothing.
    if (arguments.isEmpty())
        return {};
    const QString program = arguments.takeFirst();
    return runLinuxTool(program, arguments, timeoutMs);
}

QString runLinuxTool(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments, QIODevice::ReadOnly);
    // timeoutMs bounds the start and the run separately, so the call can wait up to twice that,
    // plus one second after a kill.
    if (!process.waitForStarted(timeoutMs)) {
        qDebug() << "cannot start" << program << process.errorString();
        return {};
    }
    if (!process.waitForFinished(timeoutMs)) {
        qDebug() << program << "did not finish in" << timeoutMs << "ms";
        process.kill();
        // Waits for the killed process to end before its output is read.
        process.waitForFinished(1000);
    }
    return outputText(process.readAllStandardOutput());
}

LinuxTool::LinuxTool(QObject* parent, int timeoutMs) : QObject(parent)
{
    deadline_.setSingleShot(true);
    deadline_.setInterval(timeoutMs);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        qDebug() << command_ << "did not finish in" << deadline_.interval() << "ms";
        process_.kill();
        finish();
    });
    connect(&process_, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &LinuxTool::finish);
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        qDebug() << "cannot start" << command_ << process_.errorString();
        finish();
    });
}

void LinuxTool::run(const QString& command)
{
    command_ = command;
    QStringList arguments = QProcess::splitCommand(command);
    // An empty command gives an empty program, which fails to start and so reports through
    // finish().
    const QString program = arguments.isEmpty() ? QString() : arguments.takeFirst();
    deadline_.start();
    process_.start(program, arguments, QIODevice::ReadOnly);
}

LinuxTool::~LinuxTool()
{
    // Disconnected first so the kill below cannot reach finish() and emit finished.
    process_.disconnect(this);
    process_.kill();
    process_.waitForFinished(1000);
}

void LinuxTool::finish()
{
    // done_ is never cleared, so finished is emitted at most once per object; the finished signal
    // of a process killed by the deadline arrives here after the report and is dropped.
    if (done_)
        return;
    done_ = true;
    deadline_.stop();
    const QString output = outputText(process_.readAllStandardOutput());
    emit finished(output);
}
