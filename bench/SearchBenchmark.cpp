// Measures a device search over many virtual serial ports of which none answers, as the
// search page runs it: one search object a port, all started at once, their state polled
// every 100 ms. Reports the wall time against that of a single port searched alone, and how
// well the event loop keeps answering meanwhile (the longest gap between two ticks of a 10 ms
// timer).
//
//   SearchBenchmark [--ports N] [--scale S]
//
// N virtual ports (16 unless given) with nothing attached; S the virtual register's time scale
// (1, real time, unless given).

#include "base/ComponentModel.h"
#include "core/Application.h"
#include "device/OrmelSearchDevice.h"
#include "device/USBUtils.h"
#include "emulator/VirtualBench.h"
#include "emulator/VirtualRegister.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

struct TResult
{
    qint64 WallMs = 0;
    qint64 LongestGapMs = 0;
    double MeanGapMs = 0;
    int Ticks = 0;
    int Found = 0;
    QStringList Texts;
};

TResult RunSearch(const TSerialPorts &APorts, QLabel &AView)
{
    TResult Result;
    QList<std::shared_ptr<ISearchDevice>> Devices;
    QElapsedTimer Clock;
    Clock.start();
    for (const TSerialPortRec &Port : APorts) {
        auto Device = std::make_shared<TOrmelSearchDevice>();
        TSearchParamsRec Params;
        Params.PortNumber = Port.ComNumber;
        Params.Baudrate = 0;
        Params.Timeout = 300;
        Device->SetParams(Params);
        Devices.append(Device);
        Device->Search();
    }

    QEventLoop Loop;
    auto AllFinished = [&] {
        return std::all_of(Devices.cbegin(), Devices.cend(),
                           [](const auto &D) { return D->GetState().Finished; });
    };

    // The page's poll: every state read, the texts shown.
    QTimer Poll;
    Poll.setInterval(100);
    QObject::connect(&Poll, &QTimer::timeout, [&] {
        QStringList Lines;
        for (const auto &Device : std::as_const(Devices))
            Lines.append(Device->GetState().Text);
        AView.setText(Lines.join(u'\n'));
    });

    // The probe: a fast timer whose ticks show whether the loop keeps answering.
    QTimer Probe;
    Probe.setTimerType(Qt::PreciseTimer);
    Probe.setInterval(10);
    qint64 LastTick = Clock.elapsed();
    qint64 GapSum = 0;
    QObject::connect(&Probe, &QTimer::timeout, [&] {
        const qint64 Now = Clock.elapsed();
        Result.LongestGapMs = std::max(Result.LongestGapMs, Now - LastTick);
        GapSum += Now - LastTick;
        LastTick = Now;
        ++Result.Ticks;
        if (AllFinished())
            Loop.quit();
    });

    Poll.start();
    Probe.start();
    Loop.exec();
    Result.WallMs = Clock.elapsed();
    Result.MeanGapMs = Result.Ticks ? double(GapSum) / Result.Ticks : 0;
    for (const auto &Device : std::as_const(Devices)) {
        const TSearchState State = Device->GetState();
        Result.Found += State.Succeded ? 1 : 0;
        Result.Texts.append(State.Text);
    }
    return Result;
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

    const QStringList Arguments = App.arguments();
    double PortCount = 16;
    double Scale = 1;
    if (ArgumentValue(Arguments, QStringLiteral("--ports"), &PortCount) < 0
        || ArgumentValue(Arguments, QStringLiteral("--scale"), &Scale) < 0) {
        std::fprintf(stderr, "usage: SearchBenchmark [--ports N] [--scale S]\n");
        return 2;
    }

    VirtualBench().Reset();
    VirtualBench().Clear();
    VirtualBench().SetTimeScale(Scale);
    for (int Com = 1; Com <= int(PortCount); ++Com)
        VirtualBench().AddPort(Com);
    InstallVirtualRegister();

    TSerialPorts Ports;
    Ports.LoadPorts(true, true);
    TSerialPorts One;
    One.append(Ports.value(0));

    QLabel View;
    View.resize(400, 400);
    View.show();

    std::printf("Search over virtual serial ports with nothing attached, time scale %g\n", Scale);
    const TResult Single = RunSearch(One, View);
    const TResult All = RunSearch(Ports, View);

    auto Print = [](const char *AName, qsizetype APorts, const TResult &AResult) {
        std::printf("%-12s ports %3lld  wall %7lld ms  found %d  ticks %5d  mean gap %5.1f ms  "
                    "longest gap %4lld ms\n",
                    AName, static_cast<long long>(APorts), static_cast<long long>(AResult.WallMs),
                    AResult.Found, AResult.Ticks, AResult.MeanGapMs,
                    static_cast<long long>(AResult.LongestGapMs));
    };
    Print("one port", One.size(), Single);
    Print("all ports", Ports.size(), All);
    std::printf("all ports / one port: %.2f (searched one after another it would be %lld)\n",
                Single.WallMs ? double(All.WallMs) / double(Single.WallMs) : 0.0,
                static_cast<long long>(Ports.size()));
    const bool AllNotFound = std::all_of(All.Texts.cbegin(), All.Texts.cend(),
                                         [](const QString &T) { return T == QStringLiteral("Не найдено"); });
    std::printf("every port ended with \"Не найдено\": %s\n", AllNotFound ? "yes" : "no");
    return AllNotFound && All.Found == 0 ? 0 : 1;
}
