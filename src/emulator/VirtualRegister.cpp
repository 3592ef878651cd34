// The driver object of the virtual register: its properties and settings, the register's
// identity and clock, the properties window, and the start-up of the virtual register.

#include "emulator/VirtualRegister.h"

#include "device/DeviceClock.h"
#include "device/TextUtils.h"
#include "device/USBUtils.h"
#include "device/untDriver.h"
#include "device/untUtils2.h"
#include "emulator/VirtualCommandFrame.h"
#include "registration/RegCodes.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

using namespace VirtualResult;
namespace Logic = VirtualRegisterLogic;

namespace {

std::atomic<int> LastDriverId{0};

} // namespace

namespace VirtualRegisterLogic {

bool IsZeroSerial(const QString &ASerial)
{
    for (QChar C : ASerial)
        if (C != QLatin1Char('0'))
            return false;
    return true;
}

QString SerialText(const TVirtualRegister &ARegister)
{
    return ARegister.Serial.isEmpty() ? QStringLiteral("0000000000") : ARegister.Serial;
}

bool HasOFDTable(const TVirtualRegister &ARegister)
{
    return ARegister.Model.Params.value(73).toInt() > 0;
}

QString CodePageText(const QString &AText)
{
    QString Result;
    Result.reserve(AText.size());
    for (qsizetype I = 0; I < AText.size(); ++I) {
        const QChar C = AText.at(I);
        if (C.isHighSurrogate() && I + 1 < AText.size() && AText.at(I + 1).isLowSurrogate())
            ++I; // one character outside the code page
        else if (IsWindows1251Char(C.unicode())) {
            Result.append(C);
            continue;
        }
        Result.append(QLatin1Char('?'));
    }
    return Result;
}

} // namespace VirtualRegisterLogic

TVirtualOrmel::TVirtualOrmel() : FId(++LastDriverId)
{
    const TVirtualDriverSettings S = VirtualBench().DriverSettings();
    FConnectionType = S.ConnectionType;
    FComNumber = FPortNumber = S.ComNumber;
    FBaudRate = S.BaudRate;
    FTimeout = S.Timeout;
    FComputerName = S.ComputerName;
    FTCPPort = S.TCPPort;
    FTCPConnectionTimeout = S.TCPConnectionTimeout;
    FPassword = S.Password;
    FSysAdminPassword = S.SysAdminPassword;
}

TVirtualOrmel::~TVirtualOrmel()
{
    TVirtualBench::TPrivate *D = VirtualBench().Inside;
    std::lock_guard Lock(D->Mutex);
    DropLink(D);
    ReleaseLock(D);
}

void TVirtualOrmel::SetComNumber(const int &AValue)
{
    FComNumber = FPortNumber = AValue;
}

void TVirtualOrmel::SetPortNumber(const int &AValue)
{
    FComNumber = FPortNumber = AValue;
}

int TVirtualOrmel::DriverMajorVersion() const
{
    return VirtualBench().DriverSettings().MajorVersion;
}

int TVirtualOrmel::DriverMinorVersion() const
{
    return VirtualBench().DriverSettings().MinorVersion;
}

int TVirtualOrmel::DriverRelease() const
{
    return VirtualBench().DriverSettings().Release;
}

int TVirtualOrmel::DriverBuild() const
{
    return VirtualBench().DriverSettings().Build;
}

void TVirtualOrmel::ApplySettings(const TVirtualDriverSettings &ASettings)
{
    SetConnectionType(ASettings.ConnectionType);
    SetComNumber(ASettings.ComNumber);
    SetBaudRate(ASettings.BaudRate);
    SetTimeout(ASettings.Timeout);
    SetComputerName(ASettings.ComputerName);
    SetTCPPort(ASettings.TCPPort);
    SetTCPConnectionTimeout(ASettings.TCPConnectionTimeout);
}

TVirtualDriverSettings TVirtualOrmel::CurrentSettings() const
{
    TVirtualDriverSettings S = VirtualBench().DriverSettings();
    S.ConnectionType = ConnectionType();
    S.ComNumber = ComNumber();
    S.BaudRate = BaudRate();
    S.Timeout = Timeout();
    S.ComputerName = ComputerName();
    S.TCPPort = TCPPort();
    S.TCPConnectionTimeout = TCPConnectionTimeout();
    return S;
}

// --- identity --------------------------------------------------------------------------------

int TVirtualOrmel::GetDeviceMetrics()
{
    return Run("GetDeviceMetrics", NoArgs, TRunOption::NeedsLink, [this](TCall &C) {
        FUModel = C.Register().UModel;
        FUDescription = C.Register().Description;
        return Ok;
    });
}

int TVirtualOrmel::ReadSerialNumber()
{
    return Run("ReadSerialNumber", NoArgs, TRunOption::NeedsLink, [this](TCall &C) {
        FSerialNumber = Logic::SerialText(C.Register());
        return Ok;
    });
}

int TVirtualOrmel::SetSerialNumber()
{
    const QString Args = QStringLiteral("S=") + FSerialNumber;
    return Run(
        "SetSerialNumber", [&](const TRegisterState *) { return Args; },
        TRunOption::NeedsLink | TRunOption::NeedsPassword,
        [this](TCall &C) {
            // Entered once; in force after the next restart.
            if (!Logic::IsZeroSerial(C.Register().Serial) || !C.Register().PendingSerial.isEmpty())
                return SerialAlreadySet;
            if (!IsDigits(FSerialNumber) || FSerialNumber.size() > 20 || Logic::IsZeroSerial(FSerialNumber))
                return BadParameter;
            C.Register().PendingSerial = FSerialNumber;
            return Ok;
        });
}

int TVirtualOrmel::GetECRStatus()
{
    return Run("GetECRStatus", NoArgs, TRunOption::NeedsLink | TRunOption::NeedsPassword, [this](TCall &C) {
        FECRSoftDate = C.Register().SoftDate;
        FECRSoftVersion = C.Register().SoftVersion;
        return Ok;
    });
}

int TVirtualOrmel::ReadDateTime()
{
    return Run("ReadDateTime", NoArgs, TRunOption::NeedsLink | TRunOption::NeedsPassword, [this](TCall &C) {
        const QDateTime Now = C.Bench->RegisterClock(C.Register());
        FDate = Now.date();
        FTime = QTime(Now.time().hour(), Now.time().minute(), Now.time().second());
        return Ok;
    });
}

int TVirtualOrmel::SetDateTime()
{
    const QString Args = QStringLiteral("D=") + FDate.toString(Qt::ISODate) + QStringLiteral(" T=")
                         + FTime.toString(QStringLiteral("hh:mm:ss"));
    return Run(
        "SetDateTime", [&](const TRegisterState *) { return Args; }, TRunOption::NeedsLink | TRunOption::NeedsPassword,
        [this](TCall &C) {
            TVirtualRegister &R = C.Register();
            if (!FDate.isValid() || !FTime.isValid())
                return BadParameter;
            if (R.FN.ShiftOpen)
                return ShiftOpen;
            // Fiscal documents follow one another in time: the clock cannot go back before the
            // last of them.
            const QDateTime New(FDate, QTime(FTime.hour(), FTime.minute(), FTime.second()));
            if (const TVirtualDocument *Last = Logic::LastDocumentOf(R.FN); Last && New < Last->DateTime)
                return DateBeforeLastDocument;
            R.ClockOffset = C.Bench->ClockNow().msecsTo(New);
            return Ok;
        });
}

namespace {
// Set and read on the user-interface thread only.
TVirtualPropertiesView &PropertiesView()
{
    static TVirtualPropertiesView View;
    return View;
}
} // namespace

void SetVirtualPropertiesView(TVirtualPropertiesView AView)
{
    PropertiesView() = std::move(AView);
}

int TVirtualOrmel::ShowProperties()
{
    bool Show = false;
    const int Code = Run("ShowProperties", NoArgs, TRunOption::DriverOnly, [&Show](TCall &C) {
        ++C.Bench->DialogCalls;
        Show = C.Bench->DialogEnabled && QCoreApplication::instance()
               && QThread::currentThread() == QCoreApplication::instance()->thread();
        return Ok;
    });
    if (Code == Ok && Show && PropertiesView())
        PropertiesView()(*this);
    return Code;
}

// --- start-up --------------------------------------------------------------------------------

namespace {

class TVirtualPortSource : public ISerialPortSource
{
public:
    QStringList FriendlyNames() const override { return VirtualBench().PortFriendlyNames(); }
};

} // namespace

void InstallVirtualRegister()
{
    SetOrmelFactory([]() -> std::unique_ptr<TOrmel> {
        if (!VirtualBench().DriverInstalled())
            return nullptr;
        return std::make_unique<TVirtualOrmel>();
    });
    SetSerialPortSource(std::make_shared<TVirtualPortSource>());
    SetDeviceClock([] { return VirtualBench().Now(); }, [](int AMilliseconds) { VirtualBench().Sleep(AMilliseconds); });
}

void ResetVirtualRegisterForTest(double AScale)
{
    FreeDriver();
    VirtualBench().ResetForTest(AScale);
    InstallVirtualRegister();
}

bool StartVirtualRegister(const QString &ABenchFile, QString *AError)
{
    if (!ABenchFile.isEmpty()) {
        if (!VirtualBench().LoadFile(ABenchFile, AError))
            return false;
    } else {
        VirtualBench().Reset();
    }
    InstallVirtualRegister();
    return true;
}

bool SaveVirtualRegister(QString *AError)
{
    TVirtualBench &Bench = VirtualBench();
    if (!Bench.SaveRequested() || Bench.FileName().isEmpty())
        return true;
    return Bench.SaveFile(Bench.FileName(), AError);
}
