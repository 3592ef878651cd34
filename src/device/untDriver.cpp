#include "device/untDriver.h"

#include "base/Exceptions.h"
#include "device/untUtils2.h"

#include <utility>

TOrmel *Driver = nullptr;

void CreateDriver()
{
    if (Driver)
        return;
    Driver = CreateOrmel().release();
    Driver->SetOFDExchangeSuspended(true);
}

void FreeDriver()
{
    delete Driver;
    Driver = nullptr;
}

namespace {
thread_local TOrmel *ThreadDriver = nullptr;
} // namespace

TDriverInUse::TDriverInUse(TOrmel &ADriver) : FPrevious(std::exchange(ThreadDriver, &ADriver)) {}

TDriverInUse::~TDriverInUse()
{
    ThreadDriver = FPrevious;
}

TOrmel *DriverInUse()
{
    return ThreadDriver ? ThreadDriver : Driver;
}

void CheckDriverResult(int ACode)
{
    if (ACode == 0)
        return;
    throw Exception(QStringLiteral("Ошибка ") + QString::number(ACode) + QStringLiteral(", ")
                    + DriverInUse()->ResultCodeDescription());
}

bool IsAltLayoutModel()
{
    CheckDriverResult(DriverInUse()->GetDeviceMetrics());
    switch (DriverInUse()->UModel()) {
    case 16:
    case 19:
    case 20:
    case 21:
    case 40:
    case 41:
        return true;
    default:
        return false;
    }
}

int ModelTableNumber(int ATable)
{
    const int Param = ModelTableParam(ATable);
    if (Param == 0)
        return ATable;
    DriverInUse()->SetModelParamNumber(Param);
    CheckDriverResult(DriverInUse()->ReadModelParamValue());
    return DriverInUse()->ModelParamValue().toInt();
}

namespace {

void SelectField(int ATable, int ARow, int AField)
{
    const int Table = ModelTableNumber(ATable);
    DriverInUse()->SetTableNumber(Table);
    DriverInUse()->SetRowNumber(ARow);
    DriverInUse()->SetFieldNumber(AField);
}

} // namespace

QString ReadTableStr(int ATable, int ARow, int AField)
{
    SelectField(ATable, ARow, AField);
    CheckDriverResult(DriverInUse()->ReadTable());
    return DriverInUse()->ValueOfFieldString();
}

int ReadTableInt(int ATable, int ARow, int AField)
{
    SelectField(ATable, ARow, AField);
    CheckDriverResult(DriverInUse()->ReadTable());
    return DriverInUse()->ValueOfFieldInteger();
}

QString ReadTableStrOpt(int ATable, int ARow, int AField)
{
    SelectField(ATable, ARow, AField);
    const int Result = DriverInUse()->ReadTable();
    if (Result == OrmelResultNoSuchField)
        return QString();
    CheckDriverResult(Result);
    return DriverInUse()->ValueOfFieldString();
}

int ReadTableIntOpt(int ATable, int ARow, int AField)
{
    SelectField(ATable, ARow, AField);
    const int Result = DriverInUse()->ReadTable();
    if (Result == OrmelResultNoSuchField)
        return 0;
    CheckDriverResult(Result);
    return DriverInUse()->ValueOfFieldInteger();
}

void WriteTableStr(int ATable, int ARow, int AField, const QString &AValue)
{
    SelectField(ATable, ARow, AField);
    DriverInUse()->SetValueOfFieldString(AValue);
    CheckDriverResult(DriverInUse()->WriteTable());
}

void WriteTableInt(int ATable, int ARow, int AField, int AValue)
{
    SelectField(ATable, ARow, AField);
    CheckDriverResult(DriverInUse()->GetFieldStruct());
    if (DriverInUse()->FieldType())
        DriverInUse()->SetValueOfFieldString(QString::number(AValue));
    else
        DriverInUse()->SetValueOfFieldInteger(AValue);
    CheckDriverResult(DriverInUse()->WriteTable());
}

QDateTime ReadDeviceDateTime()
{
    CheckDriverResult(DriverInUse()->ReadDateTime());
    return QDateTime(DriverInUse()->Date(), DriverInUse()->Time());
}

void SetDeviceDateTime(const QDateTime &ADateTime)
{
    const QTime Time = ADateTime.time();
    DriverInUse()->SetDate(ADateTime.date());
    DriverInUse()->SetTime(QTime(Time.hour(), Time.minute(), Time.second()));
    CheckDriverResult(DriverInUse()->SetDateTime());
}

int ReadFFDVersion()
{
    return ReadField(IsAltLayoutModel() ? DeviceField::FFDVersionAlt : DeviceField::FFDVersion);
}

void WriteFFDVersion(int ACode)
{
    if (IsAltLayoutModel()) {
        // These models know no separate code for "1.0 new".
        WriteField(DeviceField::FFDVersionAlt, ACode == 1 ? 0 : ACode);
        return;
    }
    WriteField(DeviceField::FFDVersion, ACode);
    if (ACode > 0)
        WriteField(DeviceField::FFDFormat, 2);
}

uint32_t ReadFFDVersions()
{
    constexpr int UnknownParameter = 51;
    DriverInUse()->SetModelParamNumber(FFDVersionsModelParam);
    const int Result = DriverInUse()->ReadModelParamValue();
    if (Result == UnknownParameter)
        return 0;
    CheckDriverResult(Result);
    return uint32_t(DriverInUse()->ModelParamValue().toLongLong());
}

void SendTagStr(int ATag, const QString &AValue)
{
    DriverInUse()->SetTagNumber(ATag);
    DriverInUse()->SetTagValueStr(AValue);
    DriverInUse()->SetTagType(7);
    CheckDriverResult(DriverInUse()->FNSendTag());
}

void SendTagInt(int ATag, uint8_t AValue)
{
    DriverInUse()->SetTagNumber(ATag);
    DriverInUse()->SetTagValueInt(AValue);
    DriverInUse()->SetTagType(0);
    CheckDriverResult(DriverInUse()->FNSendTag());
}

void SendTagBits(int ATag, uint32_t AValue)
{
    DriverInUse()->SetTagNumber(ATag);
    DriverInUse()->SetTagValueInt(int(AValue)); // the bits as they are; bit 31 is the sign bit here
    DriverInUse()->SetTagType(5);
    CheckDriverResult(DriverInUse()->FNSendTag());
}

bool TestBit(int AValue, int ABit)
{
    return (AValue >> ABit) & 1;
}

void SetBit(uint8_t &AValue, int ABit)
{
    AValue = uint8_t(AValue | (1u << ABit));
}

void SetSerialConnection(TOrmel &ADriver, int AComNumber, int ABaudrate)
{
    ADriver.SetConnectionType(OrmelConnectionSerial);
    ADriver.SetProtocolType(0);
    ADriver.SetComNumber(AComNumber);
    ADriver.SetBaudRate(TOrmelBaudrate::BaudrateToCode(ABaudrate));
    ADriver.SetTimeout(1000);
}

void SetSearchConnection(TOrmel &ADriver, int AComNumber, int ABaudrate)
{
    ADriver.Disconnect();
    ADriver.SetConnectionType(OrmelConnectionSerial);
    ADriver.SetProtocolType(0);
    ADriver.SetComNumber(AComNumber);
    ADriver.SetTimeout(1000);
    ADriver.SetSearchTimeout(600);
    ADriver.SetMaxCommandSendCount(1);
    ADriver.SetMaxAnswerReadCount(1);
    ADriver.SetBaudRate(TOrmelBaudrate::BaudrateToCode(ABaudrate));
}

void SetTCPConnection(TOrmel &ADriver, const QString &AAddress, int APort)
{
    ADriver.SetConnectionType(OrmelConnectionTcp);
    ADriver.SetProtocolType(0);
    ADriver.SetComputerName(AAddress);
    ADriver.SetUseIPAddress(false);
    ADriver.SetTCPPort(APort);
    ADriver.SetTCPConnectionTimeout(2000);
}

void SetLANTestConnection(TOrmel &ADriver, const QString &AAddress, int APort)
{
    ADriver.SetConnectionType(OrmelConnectionTcp);
    ADriver.SetComputerName(AAddress);
    ADriver.SetTCPPort(APort);
    ADriver.SetTCPConnectionTimeout(10000);
}

TConnectionSettings ConnectionSettingsOf(const TOrmel &ADriver)
{
    TConnectionSettings Result;
#define ORMEL_CONNECTION_GET(type, name) Result.name = ADriver.name();
    ORMEL_CONNECTION_SETTINGS(ORMEL_CONNECTION_GET)
#undef ORMEL_CONNECTION_GET
    return Result;
}

void ApplyConnectionSettings(TOrmel &ADriver, const TConnectionSettings &ASettings)
{
#define ORMEL_CONNECTION_SET(type, name) ADriver.Set##name(ASettings.name);
    ORMEL_CONNECTION_SETTINGS(ORMEL_CONNECTION_SET)
#undef ORMEL_CONNECTION_SET
}

void SetAdminPassword(TOrmel &ADriver, int APassword)
{
    ADriver.SetSysAdminPassword(APassword);
    ADriver.SetPassword(ADriver.SysAdminPassword());
}
