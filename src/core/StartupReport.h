#pragma once
// The start-up report that bench/StartupBenchmark reads: with WIZARD_STARTUP_REPORT set in the
// environment, a program prints on its standard output when its window's first frame was
// painted and when the work behind that frame was done, with its peak memory at both moments
// and the longest time the event loop did not answer in between, and then quits:
//
//   frame <steady clock, ns> <VmHWM, KiB> <processor time of all threads so far, ms>
//   ready <steady clock, ns> <VmHWM, KiB> <longest stall, ms>
//
// With the variable set to "frame" the program quits right after the first line, so that a
// profiler sees the start-up alone. Without the variable nothing is installed. Header only, so
// that the bare window of the benchmark uses the same report without linking the wizard's
// libraries.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>

namespace StartupReport {

inline bool Requested()
{
    static const bool Asked = !qEnvironmentVariableIsEmpty("WIZARD_STARTUP_REPORT");
    return Asked;
}

inline qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The process's peak resident memory in KiB (VmHWM), 0 when unknown.
inline qint64 PeakMemoryKb()
{
    QFile Status(QStringLiteral("/proc/self/status"));
    if (!Status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &Line : Status.readAll().split('\n'))
        if (Line.startsWith("VmHWM:"))
            return Line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Notices the first paint of the window's widgets; the frame is reported from a queued call,
// which runs once the whole frame is drawn and flushed. From then on a timer of zero interval
// runs on every turn of the event loop: the longest gap between two of its turns is the longest
// stall, and it polls AReady until the work behind the first frame is done.
class TReporter : public QObject
{
public:
    TReporter(QWidget *AWindow, std::function<bool()> AReady)
        : QObject(AWindow), FWindow(AWindow), FReady(std::move(AReady))
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *AObject, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Paint && AObject->isWidgetType()
            && static_cast<QWidget *>(AObject)->window() == FWindow) {
            qApp->removeEventFilter(this);
            QMetaObject::invokeMethod(this, &TReporter::FrameDone, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void FrameDone()
    {
        const qint64 FrameNs = NowNs();
        timespec Cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Cpu);
        std::printf("frame %lld %lld %.2f\n", static_cast<long long>(FrameNs), static_cast<long long>(PeakMemoryKb()),
                    double(Cpu.tv_sec) * 1e3 + double(Cpu.tv_nsec) / 1e6);
        std::fflush(stdout);
        if (qEnvironmentVariable("WIZARD_STARTUP_REPORT") == QLatin1String("frame")) {
            QCoreApplication::exit(0);
            return;
        }
        FSince.start();
        FTicks.setInterval(0);
        connect(&FTicks, &QTimer::timeout, this, &TReporter::Tick);
        FTicks.start();
    }

    void Tick()
    {
        const qint64 Gap = FSince.nsecsElapsed();
        FSince.start();
        FLongestGapNs = qMax(FLongestGapNs, Gap);
        // Stops waiting after 30 s: the benchmark then sees no "ready" line.
        if (!FReady() && FTotal.elapsed() < 30000)
            return;
        FTicks.stop();
        if (FReady())
            std::printf("ready %lld %lld %.2f\n", static_cast<long long>(NowNs()),
                        static_cast<long long>(PeakMemoryKb()), double(FLongestGapNs) / 1e6);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    QWidget *FWindow;
    std::function<bool()> FReady;
    QTimer FTicks;
    QElapsedTimer FSince;
    QElapsedTimer FTotal = [] {
        QElapsedTimer T;
        T.start();
        return T;
    }();
    qint64 FLongestGapNs = 0;
};

// Reports on AWindow when asked (see above); AReady says whether the work behind the first
// frame is done.
inline void InstallIfRequested(QWidget *AWindow, std::function<bool()> AReady = [] { return true; })
{
    if (Requested())
        new TReporter(AWindow, std::move(AReady));
}

} // namespace StartupReport
