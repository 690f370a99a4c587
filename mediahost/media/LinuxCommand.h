#pragma once
// Shell tools run as child processes from the main thread.

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

// Starts `command` (program and arguments separated by spaces), waits at most
// timeoutMs for it to finish and returns its standard output up to the first
// zero byte. A tool that does not finish in time is killed; what it printed so
// far is returned. A tool that cannot start gives an empty text.
QString executeLinuxCmd(const QString& command, int timeoutMs = 30000);
// The same with the arguments given one by one (a path may hold spaces).
QString runLinuxTool(const QString& program, const QStringList& arguments, int timeoutMs = 30000);

// The same without waiting: after run(), `finished` carries the output once
// the tool has ended, could not start, or was killed after timeoutMs.
// Deleting the object kills a tool still running, without a report.
class LinuxTool : public QObject {
    Q_OBJECT
public:
    explicit LinuxTool(QObject* parent = nullptr, int timeoutMs = 30000);
    ~LinuxTool() override;

    void run(const QString& command);

signals:
    void finished(QString output);

private:
    void finish();

    QProcess process_;
    QTimer deadline_;
    QString command_;
    bool done_ = false;
};
