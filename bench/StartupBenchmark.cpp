// Measures how soon the wizard shows its first page against a bare Qt window with one label.
// The wizard is the program itself (FiscalWizard beside this one) started as the menu starts
// it, without arguments: session log, translator, icons, the default bench. The bare window is
// a program of its own (BareWindow): QApplication, QMainWindow, one label. Each sample is a
// fresh process; the two kinds alternate, the order swapped every pair, and a pair's ratio is
// wizard time / bare time.
//
//   StartupBenchmark [--pairs N] [--platform offscreen|xcb] [--wizard PROGRAM] [--bare PROGRAM]
//
// N pairs (20 unless given) on each platform (both unless one is given), after one unmeasured
// sample of each kind. xcb runs on $DISPLAY, or on an Xvfb of its own when no display is
// given. A sample's time runs from the moment this program starts the process to the end of
// its first painted frame, which the program reports itself (core/StartupReport.h) with the
// processor time it had used by then (all threads; less prone to the machine's load); its peak
// memory (VmHWM) is read at that frame and once the work behind it is done (for the wizard:
// every page built), and so is the longest stall of its event loop in between. The figures
// are printed, not judged: the exit status says only whether every sample ran. --wizard and
// --bare put other programs in the two places (which report as core/StartupReport.h says), so
// that two builds of the wizard can be set against each other.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct TSample
{
    double FrameMs = 0;
    double CpuMs = 0;
    qint64 FrameKb = 0;
    qint64 ReadyKb = 0;
    double StallMs = 0;
};

struct TKind
{
    const char *Name;
    QString Program;
    std::vector<TSample> Samples;
};

bool RunSample(const TKind &AKind, const QProcessEnvironment &AEnvironment, TSample *ASample)
{
    QProcess Process;
    Process.setProcessEnvironment(AEnvironment);
    const qint64 StartNs = NowNs();
    Process.start(AKind.Program, {});
    if (!Process.waitForFinished(60000) || Process.exitStatus() != QProcess::NormalExit || Process.exitCode() != 0) {
        std::fprintf(stderr, "the %s sample failed: %s %s\n", AKind.Name, qPrintable(Process.errorString()),
                     Process.readAllStandardError().constData());
        return false;
    }
    qint64 FrameNs = 0;
    bool Ready = false;
    for (const QByteArray &Line : Process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> Words = Line.trimmed().split(' ');
        if (Words.size() == 4 && Words[0] == "frame") {
            FrameNs = Words[1].toLongLong();
            ASample->FrameKb = Words[2].toLongLong();
            ASample->CpuMs = Words[3].toDouble();
        } else if (Words.size() == 4 && Words[0] == "ready") {
            Ready = true;
            ASample->ReadyKb = Words[2].toLongLong();
            ASample->StallMs = Words[3].toDouble();
        }
    }
    if (FrameNs == 0 || !Ready) {
        std::fprintf(stderr, "the %s sample reported no %s\n", AKind.Name, FrameNs == 0 ? "frame" : "end of its work");
        return false;
    }
    ASample->FrameMs = double(FrameNs - StartNs) / 1e6;
    return true;
}

// The value at fraction AAt (0: least, 0.5: median, 1: greatest) of AValues, interpolated.
template <class T> double Quantile(std::vector<T> AValues, double AAt)
{
    std::sort(AValues.begin(), AValues.end());
    const double Place = AAt * double(AValues.size() - 1);
    const size_t Below = size_t(Place);
    const size_t Above = std::min(Below + 1, AValues.size() - 1);
    return double(AValues[Below]) + (Place - double(Below)) * double(AValues[Above] - AValues[Below]);
}

template <class F> std::vector<double> Column(const TKind &AKind, F AField)
{
    std::vector<double> Values;
    for (const TSample &Sample : AKind.Samples)
        Values.push_back(double(AField(Sample)));
    return Values;
}

void PrintKind(const TKind &AKind)
{
    const std::vector<double> Ms = Column(AKind, [](const TSample &S) { return S.FrameMs; });
    const std::vector<double> Stall = Column(AKind, [](const TSample &S) { return S.StallMs; });
    const std::vector<double> Cpu = Column(AKind, [](const TSample &S) { return S.CpuMs; });
    std::printf("%-7s first frame median %6.1f ms (quartiles %.1f–%.1f, range %.1f–%.1f; processor %.1f ms)  peak "
                "%6.0f KiB at the frame, %6.0f KiB when ready  longest stall median %.1f ms, max %.1f ms\n",
                AKind.Name, Quantile(Ms, 0.5), Quantile(Ms, 0.25), Quantile(Ms, 0.75), Quantile(Ms, 0), Quantile(Ms, 1),
                Quantile(Cpu, 0.5),
                Quantile(Column(AKind, [](const TSample &S) { return S.FrameKb; }), 0.5),
                Quantile(Column(AKind, [](const TSample &S) { return S.ReadyKb; }), 0.5), Quantile(Stall, 0.5),
                Quantile(Stall, 1));
}

// Runs the pairs on one platform; false when a sample failed.
bool RunPlatform(const QString &APlatform, QProcessEnvironment AEnvironment, int APairs, TKind &AWizard, TKind &ABare)
{
    AEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), APlatform);
    TSample Sample;
    // Unmeasured: brings the programs and the libraries into the page cache.
    if (!RunSample(AWizard, AEnvironment, &Sample) || !RunSample(ABare, AEnvironment, &Sample))
        return false;
    AWizard.Samples.clear();
    ABare.Samples.clear();
    std::vector<double> Ratios;
    std::printf("Start-up to the first painted frame, %d pairs, platform %s\n", APairs, qPrintable(APlatform));
    for (int I = 0; I < APairs; ++I) {
        TSample Wizard;
        TSample Bare;
        const bool Ok = I % 2 == 0 ? RunSample(AWizard, AEnvironment, &Wizard) && RunSample(ABare, AEnvironment, &Bare)
                                   : RunSample(ABare, AEnvironment, &Bare) && RunSample(AWizard, AEnvironment, &Wizard);
        if (!Ok)
            return false;
        AWizard.Samples.push_back(Wizard);
        ABare.Samples.push_back(Bare);
        Ratios.push_back(Wizard.FrameMs / Bare.FrameMs);
        std::printf("pair %2d  wizard %6.1f ms %6lld/%6lld KiB stall %5.1f ms  bare %6.1f ms %6lld KiB  ratio %.2f\n",
                    I + 1, Wizard.FrameMs, static_cast<long long>(Wizard.FrameKb),
                    static_cast<long long>(Wizard.ReadyKb), Wizard.StallMs, Bare.FrameMs,
                    static_cast<long long>(Bare.FrameKb), Wizard.FrameMs / Bare.FrameMs);
        std::fflush(stdout);
    }
    PrintKind(AWizard);
    PrintKind(ABare);
    const auto Kb = [](const TKind &AKind, bool AReady) {
        return Quantile(Column(AKind, [AReady](const TSample &S) { return AReady ? S.ReadyKb : S.FrameKb; }), 0.5);
    };
    std::printf("%s: median ratio of the pairs %.2f (quartiles %.2f–%.2f); peak memory ratio %.2f at the first "
                "frame, %.2f when ready\n",
                qPrintable(APlatform), Quantile(Ratios, 0.5), Quantile(Ratios, 0.25), Quantile(Ratios, 0.75),
                Kb(AWizard, false) / Kb(ABare, false), Kb(AWizard, true) / Kb(ABare, true));
    std::fflush(stdout);
    return true;
}

// An X server of its own for the xcb samples; its display name is empty when it did not start.
class TVirtualDisplay
{
public:
    TVirtualDisplay()
    {
        const QString Program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (Program.isEmpty()) {
            std::fprintf(stderr, "no display is given and Xvfb is not installed\n");
            return;
        }
        // -displayfd 1: the server picks a free display and writes its number on its output.
        FServer.start(Program, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                QStringLiteral("1280x1024x24")});
        QByteArray Number;
        while (!Number.contains('\n') && FServer.waitForReadyRead(10000))
            Number += FServer.readAllStandardOutput();
        if (Number.trimmed().isEmpty())
            std::fprintf(stderr, "Xvfb did not start: %s\n", FServer.readAllStandardError().constData());
        else
            FDisplay = QLatin1Char(':') + QString::fromLatin1(Number.trimmed());
    }
    ~TVirtualDisplay()
    {
        if (FServer.state() != QProcess::NotRunning) {
            FServer.terminate();
            if (!FServer.waitForFinished(5000))
                FServer.kill();
            FServer.waitForFinished(5000);
        }
    }
    QString Display() const { return FDisplay; }

private:
    QProcess FServer;
    QString FDisplay;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    int Pairs = 20;
    QStringList Platforms = {QStringLiteral("offscreen"), QStringLiteral("xcb")};
    const QString Dir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    TKind Wizard{"wizard", Dir + QStringLiteral("FiscalWizard"), {}};
    TKind Bare{"bare", Dir + QStringLiteral("BareWindow"), {}};
    const QStringList Arguments = App.arguments().mid(1);
    bool Usable = Arguments.size() % 2 == 0;
    for (qsizetype I = 0; Usable && I + 1 < Arguments.size(); I += 2) {
        if (Arguments[I] == QLatin1String("--pairs"))
            Pairs = Arguments[I + 1].toInt(&Usable);
        else if (Arguments[I] == QLatin1String("--platform"))
            Platforms = {Arguments[I + 1]};
        else if (Arguments[I] == QLatin1String("--wizard"))
            Wizard.Program = QFileInfo(Arguments[I + 1]).absoluteFilePath();
        else if (Arguments[I] == QLatin1String("--bare"))
            Bare.Program = QFileInfo(Arguments[I + 1]).absoluteFilePath();
        else
            Usable = false;
    }
    if (!Usable || Pairs < 1 || !QStringList({QStringLiteral("offscreen"), QStringLiteral("xcb")}).contains(Platforms[0])) {
        std::fprintf(stderr, "usage: StartupBenchmark [--pairs N] [--platform offscreen|xcb] [--wizard PROGRAM] "
                             "[--bare PROGRAM]\n");
        return 2;
    }

    for (const TKind *Kind : {&Wizard, &Bare})
        if (!QFileInfo(Kind->Program).isExecutable()) {
            std::fprintf(stderr, "%s is not built\n", qPrintable(QDir::toNativeSeparators(Kind->Program)));
            return 1;
        }
    // The session logs of the samples go to a scratch folder, not among the user's own.
    QTemporaryDir Data;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("WIZARD_STARTUP_REPORT"), QStringLiteral("1"));
    Environment.insert(QStringLiteral("XDG_DATA_HOME"), Data.path());

    for (const QString &Platform : Platforms) {
        QProcessEnvironment PlatformEnvironment = Environment;
        std::unique_ptr<TVirtualDisplay> Display;
        if (Platform == QLatin1String("xcb") && Environment.value(QStringLiteral("DISPLAY")).isEmpty()) {
            Display = std::make_unique<TVirtualDisplay>();
            if (Display->Display().isEmpty())
                return 1;
            PlatformEnvironment.insert(QStringLiteral("DISPLAY"), Display->Display());
        }
        if (!RunPlatform(Platform, PlatformEnvironment, Pairs, Wizard, Bare))
            return 1;
    }
    return 0;
}
