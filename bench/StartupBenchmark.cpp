// Measures how soon the wizard shows its first page against a bare Qt window with one label.
// Each sample is a fresh process (this program run again with --sample), so that both start
// cold in the same way and each one's peak memory is its own. The two kinds alternate, the
// order swapped every pair, and a pair's ratio is wizard time / bare time.
//
//   StartupBenchmark [--pairs N]
//
// N pairs (20 unless given), after one unmeasured sample of each kind. A sample's time runs
// from the moment the parent starts the process to the end of the first painted frame; its
// peak memory is the process's VmHWM once the window has settled (for the wizard: after the
// pages built behind the first frame).

#include "base/ComponentModel.h"
#include "core/Application.h"
#include "core/fmuMain.h"
#include "emulator/VirtualRegister.h"
#include "pages/PageList.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The process's peak resident memory in KiB (VmHWM), 0 when unknown.
qint64 PeakMemoryKb()
{
    QFile Status(QStringLiteral("/proc/self/status"));
    if (!Status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &Line : Status.readAll().split('\n'))
        if (Line.startsWith("VmHWM:"))
            return Line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Notices the first paint of a window's widgets and reports once that frame has been drawn:
// the report is queued behind the paint, so it runs when the whole frame is done.
class TFirstFrame : public QObject
{
public:
    explicit TFirstFrame(QWidget *AWindow) : FWindow(AWindow) { qApp->installEventFilter(this); }

    bool eventFilter(QObject *AObject, QEvent *AEvent) override
    {
        if (!FSeen && AEvent->type() == QEvent::Paint && AObject->isWidgetType()
            && static_cast<QWidget *>(AObject)->window() == FWindow) {
            FSeen = true;
            QMetaObject::invokeMethod(this, &TFirstFrame::FrameDone, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void FrameDone()
    {
        const qint64 FrameNs = NowNs();
        // Let the window finish what it does behind the first frame before the peak is read.
        QTimer::singleShot(50, this, [FrameNs] {
            std::printf("frame %lld peak %lld\n", static_cast<long long>(FrameNs),
                        static_cast<long long>(PeakMemoryKb()));
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }

    QWidget *FWindow;
    bool FSeen = false;
};

int RunWizardSample(int &argc, char **argv)
{
    InitializeComponentModel();
    TApplication App(argc, argv);
    QString Error;
    if (!StartVirtualRegister({App.arguments().value(0)}, &Error)) {
        std::fprintf(stderr, "%s\n", Error.toLocal8Bit().constData());
        return 1;
    }
    TfmMain MainWindow(WizardPageClasses());
    TFirstFrame Frame(&MainWindow);
    MainWindow.show();
    return App.exec();
}

int RunBareSample(int &argc, char **argv)
{
    QApplication App(argc, argv);
    QWidget Window;
    Window.resize(730, 458);
    QLabel Label(QStringLiteral("Мастер фискализации"), &Window);
    Label.move(20, 20);
    TFirstFrame Frame(&Window);
    Window.show();
    return App.exec();
}

struct TSample
{
    double Ms = 0;
    qint64 PeakKb = 0;
};

bool RunSample(const QString &AProgram, const char *AKind, TSample *ASample)
{
    QProcess Process;
    const qint64 StartNs = NowNs();
    Process.start(AProgram, {QStringLiteral("--sample"), QLatin1String(AKind)});
    if (!Process.waitForFinished(60000) || Process.exitStatus() != QProcess::NormalExit || Process.exitCode() != 0) {
        std::fprintf(stderr, "the %s sample failed: %s\n", AKind, Process.readAllStandardError().constData());
        return false;
    }
    const QList<QByteArray> Words = Process.readAllStandardOutput().trimmed().split(' ');
    if (Words.size() != 4 || Words[0] != "frame" || Words[2] != "peak") {
        std::fprintf(stderr, "the %s sample printed no frame\n", AKind);
        return false;
    }
    ASample->Ms = double(Words[1].toLongLong() - StartNs) / 1e6;
    ASample->PeakKb = Words[3].toLongLong();
    return true;
}

template <class T> T Median(std::vector<T> AValues)
{
    std::sort(AValues.begin(), AValues.end());
    const size_t N = AValues.size();
    return N % 2 ? AValues[N / 2] : (AValues[N / 2 - 1] + AValues[N / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && qstrcmp(argv[1], "--sample") == 0) {
        if (qstrcmp(argv[2], "wizard") == 0)
            return RunWizardSample(argc, argv);
        if (qstrcmp(argv[2], "bare") == 0)
            return RunBareSample(argc, argv);
    }

    int Pairs = 20;
    if (argc == 3 && qstrcmp(argv[1], "--pairs") == 0)
        Pairs = QByteArray(argv[2]).toInt();
    else if (argc != 1)
        Pairs = 0;
    if (Pairs < 1) {
        std::fprintf(stderr, "usage: StartupBenchmark [--pairs N]\n");
        return 2;
    }

    QCoreApplication App(argc, argv);
    const QString Program = QCoreApplication::applicationFilePath();
    TSample Wizard;
    TSample Bare;
    // Unmeasured: brings the program and the libraries into the page cache.
    if (!RunSample(Program, "wizard", &Wizard) || !RunSample(Program, "bare", &Bare))
        return 1;

    std::vector<double> WizardMs, BareMs, Ratios;
    std::vector<qint64> WizardKb, BareKb;
    std::printf("Start-up to the first painted frame, %d pairs, platform %s\n", Pairs,
                qgetenv("QT_QPA_PLATFORM").constData());
    for (int I = 0; I < Pairs; ++I) {
        const bool WizardFirst = I % 2 == 0;
        const bool Ok = WizardFirst ? RunSample(Program, "wizard", &Wizard) && RunSample(Program, "bare", &Bare)
                                    : RunSample(Program, "bare", &Bare) && RunSample(Program, "wizard", &Wizard);
        if (!Ok)
            return 1;
        WizardMs.push_back(Wizard.Ms);
        BareMs.push_back(Bare.Ms);
        Ratios.push_back(Wizard.Ms / Bare.Ms);
        WizardKb.push_back(Wizard.PeakKb);
        BareKb.push_back(Bare.PeakKb);
        std::printf("pair %2d  wizard %7.1f ms %7lld KiB  bare %7.1f ms %7lld KiB  ratio %.2f\n", I + 1, Wizard.Ms,
                    static_cast<long long>(Wizard.PeakKb), Bare.Ms, static_cast<long long>(Bare.PeakKb),
                    Wizard.Ms / Bare.Ms);
    }
    const qint64 WizardPeak = Median(WizardKb);
    const qint64 BarePeak = Median(BareKb);
    std::printf("median  wizard %7.1f ms %7lld KiB  bare %7.1f ms %7lld KiB\n", Median(WizardMs),
                static_cast<long long>(WizardPeak), Median(BareMs), static_cast<long long>(BarePeak));
    std::printf("median ratio of the pairs: %.2f; peak memory ratio: %.2f\n", Median(Ratios),
                BarePeak ? double(WizardPeak) / double(BarePeak) : 0.0);
    return 0;
}
