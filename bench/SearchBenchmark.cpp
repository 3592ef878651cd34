// Measures the device search as the user meets it: the wizard's main window on the port-type
// page, "Далее >" pressed with "COM-порт" chosen, and the search page searching every virtual
// serial port at the real time scale. For each phase it reports the stall, how long the step
// of "Далее >" held the event loop (the page switch and the start of the searches), how well
// the loop kept answering meanwhile (the gaps between the ticks of a 10 ms timer, the step
// included) and:
// - with nothing attached, the wall time until the page says "Поиск завершен", for one port
//   alone and for all ports (searched in parallel, the two take about as long);
// - with a register at 115200 on COM9 (on the last port when there are fewer), the time from "Далее >" to the register's line in the
//   list, and from the register's last answer to that line; for N ports and for 256.
//
//   SearchBenchmark [--ports N] [--scale S]
//
// N virtual ports (16 unless given); S the virtual register's time scale (1, real time, unless
// given). Before the first measured phase one unmeasured phase warms the window, its pages and
// their text layout.

#include "base/ComponentModel.h"
#include "controller/untController.h"
#include "core/Application.h"
#include "core/Dialogs.h"
#include "core/fmuMain.h"
#include "device/untDriver.h"
#include "emulator/VirtualBench.h"
#include "emulator/VirtualRegister.h"
#include "pages/PageList.h"
#include "pages/fmuSearchDevice.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

const QString RegisterId = QStringLiteral("kkt9");

// The register's port: COM9, or the last one of fewer ports.
int RegisterCom(int APorts)
{
    return std::min(9, APorts);
}

qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double Ms(qint64 ANs)
{
    return double(ANs) / 1e6;
}

struct TResult
{
    bool Ok = false;
    double StepMs = 0;       // the step of "Далее >", from its start to its return
    double LongestGapMs = 0; // between two probe ticks, the step included
    double MeanGapMs = 0;
    int Ticks = 0;
    double WallMs = 0;        // "Далее >" to "Поиск завершен" (nothing attached)
    double ListedMs = 0;      // "Далее >" to the register's line (a register attached)
    double AfterAnswerMs = 0; // the register's last answer to its line
    int Listed = 0;
};

// Watches the virtual register's command log from a thread of its own for the search's last
// question to the register (its serial number), and keeps the moment it was answered.
class TAnswerWatch
{
public:
    TAnswerWatch()
        : FThread([this] {
              qsizetype Seen = 0;
              while (!FQuit) {
                  const QList<TVirtualLogEntry> Log = VirtualBench().LogEntries();
                  if (Log.size() < Seen)
                      Seen = 0;
                  for (; Seen < Log.size(); ++Seen)
                      if (Log[Seen].RegisterId == RegisterId && Log[Seen].Method == QLatin1String("ReadSerialNumber")) {
                          FAnsweredNs = NowNs();
                          return;
                      }
                  std::this_thread::sleep_for(std::chrono::microseconds(200));
              }
          })
    {
    }
    ~TAnswerWatch()
    {
        FQuit = true;
        FThread.join();
    }
    qint64 AnsweredNs() const { return FAnsweredNs; }

private:
    std::atomic<bool> FQuit{false};
    std::atomic<qint64> FAnsweredNs{0};
    std::thread FThread;
};

void PrepareBench(int APorts, bool AWithRegister, double AScale)
{
    FreeDriver();
    ResetController();
    VirtualBench().Reset();
    VirtualBench().Clear();
    VirtualBench().SetTimeScale(AScale);
    VirtualBench().SetPropertiesDialogEnabled(false);
    if (AWithRegister) {
        TVirtualRegister R = MakeVirtualRegister(RegisterId, VirtualModelWithOFD);
        R.Baudrate = 115200;
        R.Serial = QStringLiteral("0000000009");
        VirtualBench().AddRegister(R);
    }
    for (int Com = 1; Com <= APorts; ++Com)
        VirtualBench().AddPort(Com, AWithRegister && Com == RegisterCom(APorts) ? RegisterId : QString());
    InstallVirtualRegister();
}

template <class T> T *Control(QWidget &AWindow, const char *AName)
{
    return AWindow.findChild<T *>(QLatin1String(AName));
}

// One phase: a fresh window on the port-type page, "Далее >" pressed inside the event loop,
// then either until the page is idle or until the register is listed.
TResult RunPhase(int APorts, bool AWithRegister, double AScale)
{
    TResult Result;
    PrepareBench(APorts, AWithRegister, AScale);
    TfmMain Window(WizardPageClasses());
    Window.show();
    Window.Pages(); // every page built before anything is measured
    QCoreApplication::processEvents();
    auto *Next = Control<QAbstractButton>(Window, "btnNext");
    Next->click();
    auto *PortTypes = Control<QListWidget>(Window, "listBox");
    if (!PortTypes)
        return Result;
    PortTypes->setCurrentRow(0);
    QCoreApplication::processEvents();

    auto *Page = qobject_cast<TfmSearchDevice *>(Window.PageOfClass(&TfmSearchDevice::staticMetaObject));
    auto *Status = Control<QLabel>(*Page, "lblStatus");
    auto *List = Control<QListWidget>(*Page, "lvDevices");

    QEventLoop Loop;
    qint64 NextNs = 0;
    qint64 ListedNs = 0;
    QObject::connect(List->model(), &QAbstractItemModel::rowsInserted, &Loop, [&] {
        if (!ListedNs)
            ListedNs = NowNs();
    });

    // The probe: a fast timer whose ticks show whether the loop keeps answering.
    QTimer Probe;
    Probe.setTimerType(Qt::PreciseTimer);
    Probe.setInterval(10);
    qint64 LastTick = 0;
    qint64 GapSum = 0;
    qint64 LongestGap = 0;
    QObject::connect(&Probe, &QTimer::timeout, [&] {
        const qint64 Now = NowNs();
        if (LastTick) {
            LongestGap = std::max(LongestGap, Now - LastTick);
            GapSum += Now - LastTick;
            ++Result.Ticks;
        }
        LastTick = Now;
        // The status may still say "Поиск завершен" from before the step until the page's
        // first update after it; by then the page holds every port's search.
        const bool Done = AWithRegister ? ListedNs != 0
                                        : NextNs && Page->SearchDevices().size() == APorts
                                              && Status->text() == QStringLiteral("Поиск завершен");
        if (Done)
            Loop.quit();
    });

    std::unique_ptr<TAnswerWatch> Watch;
    if (AWithRegister)
        Watch = std::make_unique<TAnswerWatch>();
    QTimer::singleShot(30, &Loop, [&] {
        NextNs = NowNs();
        Next->click();
        Result.StepMs = Ms(NowNs() - NextNs);
    });
    // A phase that never ends (a register never listed) gives up and fails.
    QTimer::singleShot(120000, &Loop, &QEventLoop::quit);
    Probe.start();
    Loop.exec();
    const qint64 EndNs = NowNs();
    Probe.stop();

    Result.LongestGapMs = Ms(LongestGap);
    Result.MeanGapMs = Result.Ticks ? Ms(GapSum) / Result.Ticks : 0;
    Result.Listed = List->count();
    if (AWithRegister) {
        Result.ListedMs = Ms(ListedNs - NextNs);
        const qint64 AnsweredNs = Watch->AnsweredNs();
        Result.AfterAnswerMs = AnsweredNs ? Ms(ListedNs - AnsweredNs) : -1;
        Result.Ok =
            Result.Listed == 1 && AnsweredNs
            && List->item(0)->text().startsWith(QStringLiteral("Касса-100Ф, COM%1, 115200,").arg(RegisterCom(APorts)));
        // Leaving the page stops the other ports' searches; the window waits for them.
        Control<QAbstractButton>(Window, "btnPrev")->click();
    } else {
        Result.WallMs = Ms(EndNs - NextNs);
        Result.Ok = Result.Listed == 0 && Status->text() == QStringLiteral("Поиск завершен");
    }
    Window.close();
    return Result;
}

void PrintSearch(const char *AName, int APorts, const TResult &AResult)
{
    std::printf("%-12s ports %3d  wall %7.0f ms  found %d  stall %6.1f ms  ticks %5d  mean gap %5.1f ms  "
                "longest gap %5.1f ms\n",
                AName, APorts, AResult.WallMs, AResult.Listed, AResult.StepMs, AResult.Ticks, AResult.MeanGapMs,
                AResult.LongestGapMs);
}

void PrintListed(const char *AName, int APorts, const TResult &AResult)
{
    std::printf("%-12s ports %3d  listed %6.1f ms after \"Далее >\", %6.1f ms after the answer  "
                "stall %6.1f ms  longest gap %5.1f ms\n",
                AName, APorts, AResult.ListedMs, AResult.AfterAnswerMs, AResult.StepMs, AResult.LongestGapMs);
}

int ArgumentValue(const QStringList &AArguments, const QString &AName, double *AValue)
{
    const qsizetype I = AArguments.indexOf(AName);
    if (I < 0)
        return 0;
    bool Ok = false;
    *AValue = AArguments.value(I + 1).toDouble(&Ok);
    return Ok && *AValue > 0 ? 1 : -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    InitializeComponentModel();
    TApplication App(argc, argv);
    TScriptedDialogs Dialogs; // no message box waits for a person

    const QStringList Arguments = App.arguments();
    double PortCount = 16;
    double Scale = 1;
    if (ArgumentValue(Arguments, QStringLiteral("--ports"), &PortCount) < 0
        || ArgumentValue(Arguments, QStringLiteral("--scale"), &Scale) < 0) {
        std::fprintf(stderr, "usage: SearchBenchmark [--ports N] [--scale S]\n");
        return 2;
    }
    const int Ports = int(PortCount);

    std::printf("Search page on virtual serial ports, time scale %g\n", Scale);
    RunPhase(Ports, true, Scale); // warm-up, not measured
    const TResult Single = RunPhase(1, false, Scale);
    const TResult All = RunPhase(Ports, false, Scale);
    const TResult Listed = RunPhase(Ports, true, Scale);
    const TResult Listed256 = RunPhase(256, true, Scale);

    PrintSearch("one port", 1, Single);
    PrintSearch("all ports", Ports, All);
    std::printf("all ports / one port: %.2f (searched one after another it would be %d)\n",
                Single.WallMs > 0 ? All.WallMs / Single.WallMs : 0.0, Ports);
    PrintListed("register", Ports, Listed);
    PrintListed("register", 256, Listed256);
    const bool Ok = Single.Ok && All.Ok && Listed.Ok && Listed256.Ok;
    if (!Ok)
        std::printf("unexpected result: %s\n", Dialogs.Errors().join(u' ').toLocal8Bit().constData());
    return Ok ? 0 : 1;
}
