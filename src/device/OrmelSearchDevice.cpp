#include "device/OrmelSearchDevice.h"

#include "base/ComponentModel.h"
#include "base/Exceptions.h"
#include "device/OrmelDevice.h"
#include "device/TextUtils.h"
#include "device/untDriver.h"

namespace {
// A copy with a buffer of its own, for strings handed from the search thread to the page: the
// two threads never share (and free) one buffer.
QString Detached(const QString &AValue)
{
    return AValue.isNull() ? QString() : QString(AValue.constData(), AValue.size());
}
} // namespace

TOrmelSearchDevice::TOrmelSearchDevice()
    : FBaudrates{115200, 4800, 230400, 460800, 921600, 57600, 19200, 9600, 38400, 2400},
      FDevice(std::make_unique<TOrmelDevice>())
{
    FDevice->SetOFDExchangeSuspended(true);
}

TOrmelSearchDevice::~TOrmelSearchDevice()
{
    FreeThread();
    if (FDevice)
        FDevice->Disconnect();
}

void TOrmelSearchDevice::FreeThread()
{
    // A plain join: the search posts nothing to the waiting thread, and a wait that delivered
    // events here could re-enter the page that is dropping this object.
    if (FThread.joinable())
        FThread.join();
}

void TOrmelSearchDevice::Search()
{
    FreeThread();
    FCancel = false;
    {
        std::lock_guard Guard(FLock);
        FState.Finished = false;
        FState.Succeded = false;
        FState.Added = false;
        FState.Text.clear();
        FState.Busy = false;
    }
#ifdef _WIN32
    // A COM driver object belongs to the thread that made it (an apartment-threaded driver answers
    // only there, and only while that thread lives): the search makes its own on its thread.
    FDevice.reset();
#endif
    FThread = std::thread([this, Rates = FBaudrates] { SearchLoop(Rates); });
}

void TOrmelSearchDevice::Stop()
{
    FCancel = true;
}

void TOrmelSearchDevice::Added()
{
    std::lock_guard Guard(FLock);
    FState.Added = true;
}

QString TOrmelSearchDevice::GetName()
{
    std::lock_guard Guard(FLock);
    return Detached(FName);
}

QString TOrmelSearchDevice::GetSerial()
{
    std::lock_guard Guard(FLock);
    return Detached(FSerial);
}

TSearchState TOrmelSearchDevice::GetState()
{
    std::lock_guard Guard(FLock);
    TSearchState Result = FState;
    Result.Text = Detached(FState.Text);
    return Result;
}

TSearchParamsRec TOrmelSearchDevice::GetParams()
{
    std::lock_guard Guard(FLock);
    return FParams;
}

void TOrmelSearchDevice::SetParams(const TSearchParamsRec &AValue)
{
    {
        std::lock_guard Guard(FLock);
        FParams = AValue;
    }
    if (!FDevice)
        return;
    FDevice->Disconnect();
    PrepareDevice(AValue);
}

void TOrmelSearchDevice::PrepareDevice(const TSearchParamsRec &AValue)
{
    FDevice->SetPortNumber(AValue.PortNumber);
    FDevice->SetTimeout(AValue.Timeout);
    FDevice->SetConnectionType(OrmelConnectionSerial);
    FDevice->SetProtocolType(0);
}

void TOrmelSearchDevice::SetOnFinished(std::function<void()> AHandler)
{
    std::lock_guard Guard(FLock);
    FOnFinished = std::move(AHandler);
}

void TOrmelSearchDevice::Finished()
{
    if (FOnFinished)
        FOnFinished();
}

void TOrmelSearchDevice::UnlockPort()
{
    if (FDevice->UnlockPort() == 0)
        return;
    // A port the driver could not release stays held by this object until it is freed, and the
    // page could not connect to the register just found: a new object takes its place, and the
    // old one lets go of the port as it goes.
    FDevice->Disconnect();
    FDevice = std::make_unique<TOrmelDevice>();
    FDevice->SetOFDExchangeSuspended(true);
    PrepareDevice(GetParams());
}

void TOrmelSearchDevice::SetText(const QString &AText)
{
    std::lock_guard Guard(FLock);
    FState.Text = AText;
}

void TOrmelSearchDevice::SearchLoop(const QList<int> &ABaudrates)
{
    try {
        InitializeComponentModel();
#ifdef _WIN32
        FDevice = std::make_unique<TOrmelDevice>();
        FDevice->SetOFDExchangeSuspended(true);
        PrepareDevice(GetParams());
#endif
    } catch (...) {
        FDevice.reset();
        std::lock_guard Guard(FLock);
        FState.Finished = true;
        FState.Succeded = false;
        FState.Text = QStringLiteral("Не найдено");
        Finished();
        return;
    }
    const int PortNumber = GetParams().PortNumber;
    bool Cancelled = false;
    // Every attempt so far found the port locked by someone else.
    bool Held = false;
    for (qsizetype I = 0; I < ABaudrates.size(); ++I) {
        const int Baudrate = ABaudrates[I];
        try {
            Cancelled = FCancel;
            if (Cancelled)
                throw Exception(QStringLiteral("Поиск отменен"));
            SetText(QStringLiteral("Поиск: ") + QString::number(Baudrate));
            SetSearchConnection(*FDevice, PortNumber, Baudrate);

            const int Lock = FDevice->LockPort();
            Held = Lock != 0 && (I == 0 || Held);
            FDevice->Check(Lock);
            int Result = 0;
            QString Description;
            QString Name;
            QString Serial;
            try {
                Result = FDevice->GetDeviceMetrics();
                if (Result < 0)
                    FDevice->Check(Result);
                Description = FDevice->ResultCodeDescription();
                Name = TrimText(FDevice->UDescription());
                {
                    std::lock_guard Guard(FLock);
                    FState.DeviceID = FDevice->UModel();
                }
                Serial = FDevice->ReadSerialNumber() == 0 ? FDevice->SerialNumber() : FDevice->ResultCodeDescription();
            } catch (...) {
                UnlockPort();
                throw;
            }
            UnlockPort();

            QString Text = QStringLiteral("%1, COM%2, %3, ЗН: %4")
                               .arg(Name, QString::number(PortNumber), QString::number(Baudrate), Serial);
            if (Result > 0)
                Text += QStringLiteral(": ") + QString::number(Result) + QStringLiteral(", ") + Description;
            // The port is free before the result is seen, so that the page can connect the
            // shared driver to it at once.
            FDevice->Disconnect();
            // Published as one: a reader that sees both flags sees the text, name and serial.
            std::lock_guard Guard(FLock);
            FName = Name;
            FSerial = TrimText(Serial);
            FParams.Baudrate = Baudrate;
            FState.Text = Text;
            FState.Finished = true;
            FState.Succeded = true;
            Finished();
            return;
        } catch (...) {
            // Any failure only fails this attempt.
            FDevice->Disconnect();
        }
    }
    // Every rate failed, or there was none to try.
    std::lock_guard Guard(FLock);
    FState.Finished = true;
    FState.Succeded = false;
    // A port that no attempt could open is in another program's hands.
    FState.Busy = Held && !Cancelled;
    FState.Text = Cancelled     ? QStringLiteral("Поиск отменен")
                  : FState.Busy ? QStringLiteral("COM%1 — занят другой программой").arg(PortNumber)
                                : QStringLiteral("Не найдено");
    Finished();
}
