#include "mediahost/media/MplayerProcess.h"

#include <QDebug>
#include <QFile>

#include "mediahost/browse/FileNameText.h"

#include <signal.h>
#include <unistd.h>

MplayerProcess::MplayerProcess(QObject* parent) : QObject(parent) {}

MplayerProcess::~MplayerProcess() { kill(); }

void MplayerProcess::query(const QByteArray& path, const QString& suffix)
{
    endPrevious();
    start(path, {"-slave", "-quiet", "-zoom", "-vo", "null", "-ao", "null"}, suffix, &MplayerProcess::readQuery,
          &MplayerProcess::queryProcessEnded);
}

void MplayerProcess::play(const QByteArray& path, const QString& suffix, int startSeconds)
{
    endPrevious();
    QStringList options{"-slave", "-quiet", "-zoom", "-vo", "null"};
    if (startSeconds > 0)
        options << QStringLiteral("-ss") << QString::number(startSeconds);
    start(path, options, suffix, &MplayerProcess::readPlaying, &MplayerProcess::playingProcessEnded);
    frozen_ = false;
}

void MplayerProcess::start(const QByteArray& path, const QStringList& options, const QString& suffix,
                           void (MplayerProcess::*reader)(QProcess*), void (MplayerProcess::*ended)(QProcess*))
{
    QProcess* p = new QProcess(this);
    process_ = p;
    const QStringList args = QStringList{nameForMplayer(path, suffix)} + options;
    p->setProcessChannelMode(QProcess::MergedChannels);
    connect(p, &QProcess::readyRead, this, [this, p, reader] { (this->*reader)(p); });
    connect(p, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, [this, p, ended] { (this->*ended)(p); });
    connect(p, &QProcess::errorOccurred, this, [this, p, ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            (this->*ended)(p);
    });
    p->start(mplayerPath_, args);
}

// mplayer prints the name of the file it opens; a name with a line break in it
// would put lines of the name's own making among its answers. And arguments
// are text: a name that is not UTF-8 (a Latin-1 or GBK stick) cannot be one.
QString MplayerProcess::nameForMplayer(const QByteArray& path, const QString& suffix)
{
    const QString text = QString::fromUtf8(path);
    if (isTextFileName(path) && !path.contains('\n') && !path.contains('\r'))
        return text;
    if (!links_)
        links_ = std::make_unique<QTemporaryDir>();
    const QByteArray link = QFile::encodeName(links_->filePath(QStringLiteral("file.") + suffix));
    ::unlink(link.constData());
    if (!links_->isValid() || ::symlink(path.constData(), link.constData()) != 0) {
        qDebug() << "no link for mplayer to" << path;
        return text;
    }
    return QFile::decodeName(link);
}

void MplayerProcess::endPrevious()
{
    if (!frozen_ || !process_) {
        kill();
        return;
    }
    // Stopped for its pulled stick: SIGKILL ends it even stopped, and it is
    // not waited for, since it may hang on the vanished device. Left alone it
    // would stay stopped for the life of the program, one for every pull.
    QProcess* old = process_;
    process_ = nullptr;
    frozen_ = false;
    old->disconnect(this);
    connect(old, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), old, &QObject::deleteLater);
    old->kill();
}

void MplayerProcess::kill()
{
    if (!process_)
        return;
    QProcess* old = process_;
    process_ = nullptr;
    old->disconnect(this);
    old->kill();
    old->waitForFinished(1000);
    old->deleteLater();
}

void MplayerProcess::endQuery()
{
    kill();
    frozen_ = false;
}

void MplayerProcess::release()
{
    if (!frozen_)
        kill();
}

void MplayerProcess::freeze()
{
    if (!process_ || process_->state() != QProcess::Running)
        return;
    // Our own process: another mplayer on the machine is none of our business.
    if (::kill(pid_t(process_->processId()), SIGSTOP) != 0) {
        qDebug() << "cannot stop mplayer" << process_->processId();
        return;
    }
    frozen_ = true;
}

void MplayerProcess::send(const QByteArray& command)
{
    if (!process_)
        return;
    qDebug() << "mplayer <-" << command.trimmed();
    process_->write(command);
}

void MplayerProcess::seekTo(int seconds) { send(QStringLiteral("seek %1 2\n").arg(seconds).toLatin1()); }

QList<MplayerAnswer> MplayerProcess::answersOf(QProcess* source, bool log)
{
    QList<MplayerAnswer> answers;
    while (source && source == process_ && source->canReadLine()) {
        QString line = QString::fromLocal8Bit(source->readLine());
        line.chop(line.endsWith(QLatin1Char('\n')) ? 1 : 0);
        if (log)
            qDebug() << line;
        answers.append(parseMplayerAnswer(line));
    }
    return answers;
}

void MplayerProcess::readQuery(QProcess* source)
{
    for (const MplayerAnswer& answer : answersOf(source, true)) {
        if (source != process_)
            return; // an answer has ended the query
        emit answered(answer);
    }
}

void MplayerProcess::queryProcessEnded(QProcess* source)
{
    readQuery(source);
    if (source == process_)
        emit queryEnded();
}

void MplayerProcess::readPlaying(QProcess* source)
{
    for (const MplayerAnswer& answer : answersOf(source, false)) {
        if (answer.kind == MplayerAnswerKind::TimePosition)
            emit timePosition(int(answer.number));
        else if (answer.kind == MplayerAnswerKind::PercentPosition)
            emit percentPosition(int(answer.number));
    }
}

void MplayerProcess::playingProcessEnded(QProcess* source)
{
    // A killed process was disconnected first; a superseded frozen one is not ours.
    if (source != process_ || frozen_)
        return;
    emit exited();
}
