// Enumeration of generated trees of music files (100 per folder) by the worker
// against `find` on the same tree, and the whole library on a stick of 20,000
// and of 100,000 files: the time from its creation until the first file is
// chosen and until the media list is complete, and the peak resident size of
// this process (the library runs first and the smaller tree first, so each
// peak is its own). The library's time includes its fixed 800 ms wait before
// the first device scan.
#include "mediahost/core/Records.h"
#include "mediahost/media/EumeThread.h"
#include "mediahost/media/MusicBox.h"
#include "tests/mediahost/media/MusicBoxProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>

namespace {

constexpr int kPerFolder = 100;
constexpr int kSmall = 20000;
constexpr int kLarge = 100000;

struct Tree {
    QTemporaryDir dir;
    int files;
    QString root() const { return dir.path() + "/stick"; }
    explicit Tree(int count) : files(count)
    {
        const char* suffixes[] = {"flac", "mp3", "wav", "dsf", "ape"};
        for (int i = 0; i < files; ++i) {
            const QString folder = QString("%1/artist%2/album%3").arg(root()).arg(i / 1000).arg(i / kPerFolder);
            if (i % kPerFolder == 0)
                QDir().mkpath(folder);
            QFile f(QString("%1/%2 track.%3").arg(folder).arg(i, 6, 10, QChar('0')).arg(suffixes[i % 5]));
            f.open(QIODevice::WriteOnly);
        }
    }
};

const Tree& tree(int files)
{
    static Tree small(kSmall);
    static Tree large(kLarge);
    return files == kSmall ? small : large;
}

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Processor time of every thread of this process so far: on a shared machine
// the figure that does not depend on what else runs.
double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void BM_EumeThread_Walk(benchmark::State& state)
{
    const Tree& t = tree(int(state.range(0)));
    for (auto _ : state) {
        EumeThread worker;
        int files = 0;
        bool over = false;
        QObject::connect(&worker, &EumeThread::sendmediaInfo, &worker,
                         [&](const QVector<MediaObjectInfo>& batch) { files += batch.size(); });
        QObject::connect(&worker, &EumeThread::sendEumOver, &worker, [&] { over = true; });
        worker.addJob({t.root(), "UUID"});
        while (!over)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (files != t.files)
            state.SkipWithError("wrong number of files");
    }
    state.counters["files"] = t.files;
}

void BM_Find_Walk(benchmark::State& state)
{
    const std::string command = "find '" + tree(int(state.range(0))).root().toStdString() + "' -type f > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("find failed");
}

// The whole library on one stick, via fake lsblk and mount.
void BM_MusicBox_List(benchmark::State& state)
{
    const Tree& t = tree(int(state.range(0)));
    const QString bin = t.dir.path() + "/bin";
    QDir().mkpath(bin);
    auto script = [&](const QString& name, const QString& text) {
        QFile f(bin + "/" + name);
        f.open(QIODevice::WriteOnly);
        f.write(("#!/bin/sh\ncat <<'EOF'\n" + text + "EOF\n").toUtf8());
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    };
    script("lsblk", QString("NAME=\"sda1\" FSTYPE=\"vfat\" LABEL=\"MUSIC\" UUID=\"1111-AAAA\" MOUNTPOINT=\"%1\"\n")
                        .arg(t.root()));
    script("mount", QString("/dev/sda1 on %1 type vfat (rw,relatime) [MUSIC]\n").arg(t.root()));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", (bin + ":").toUtf8() + path);
    qputenv("ZEMBLA_OUTPUT", "null");
    double firstFileMs = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double cpuAtStart = processCpuMs();
        MusicBox lib(HostOptions{});
        QObject::connect(&lib, &MusicBox::UpdatePlayerInfor, &lib, [&] {
            if (firstFileMs == 0)
                firstFileMs = clock.elapsed();
        });
        while (probe(lib).mediaList().size() < t.files)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        cpuMs = processCpuMs() - cpuAtStart;
    }
    qputenv("PATH", path);
    state.counters["files"] = t.files;
    state.counters["first_file_ms"] = firstFileMs;
    state.counters["cpu_ms"] = cpuMs;
    state.counters["peak_rss_MB"] = double(peakRssKb()) / 1024;
}

// First, and the smaller tree first: the peak resident size only grows, so
// each figure is the library's own and not the walks' below.
BENCHMARK(BM_MusicBox_List)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_EumeThread_Walk)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Find_Walk)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    registerRecordTypes();
    benchmark::Initialize(&argc, argv);
    tree(kSmall);
    tree(kLarge);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
