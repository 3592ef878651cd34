#include "device/untDriver.h"

#include "base/Exceptions.h"
#include "device/untUtils2.h"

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

void CheckDriverResult(int ACode)
{
    if (ACode == 0)
        return;
    throw Exception(QStringLiteral("Ошибка ") + QString::number(ACode) + QStringLiteral(", ")
                    + Driver->ResultCodeDescription());
}

bool IsAltLayoutModel()
{
    CheckDriverResult(Driver->GetDeviceMetrics());
    switch (Driver->UModel()) {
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
    Driver->SetModelParamNumber(Param);
    CheckDriverResult(Driver->ReadModelParamValue());
    return Driver->ModelParamValue().toInt();
}

namespace {

void SelectField(int ATable, int ARow, int AField)
{
    const int Table = ModelTableNumber(ATable);
    Driver->SetTableNumber(Table);
    Driver->SetRowNumber(ARow);
    Driver->SetFieldNumber(AField);
}

} // namespace

QString ReadTableStr(int ATable, int ARow, int AField)
{
    SelectField(ATable, ARow, AField);
    CheckDriverResult(Driver->ReadTable());
    return Driver->ValueOfFieldString();
}

int ReadTableInt(int ATable, int ARow, int AField)
{
    SelectField(ATable, ARow, AField);
    CheckDriverResult(Driver->ReadTable());
    return Driver->ValueOfFieldInteger();
}

QString ReadTableStrOpt(int ATable, int ARow, int AField)
{
    SelectField(ATable, ARow, AField);
    const int Result = Driver->ReadTable();
    if (Result == OrmelResultNoSuchField)
        return QString();
    CheckDriverResult(Result);
    return Driver->ValueOfFieldString();
}

int ReadTableIntOpt(int ATable, int ARow, int AField)
{
    SelectField(ATable, ARow, AField);
    const int Result = Driver->ReadTable();
    if (Result == OrmelResultNoSuchField)
        return 0;
    CheckDriverResult(Result);
    return Driver->ValueOfFieldInteger();
}

void WriteTableStr(int ATable, int ARow, int AField, const QString &AValue)
{
    SelectField(ATable, ARow, AField);
    Driver->SetValueOfFieldString(AValue);
    CheckDriverResult(Driver->WriteTable());
}

void WriteTableInt(int ATable, int ARow, int AField, int AValue)
{
    SelectField(ATable, ARow, AField);
    CheckDriverResult(Driver->GetFieldStruct());
    if (Driver->FieldType())
        Driver->SetValueOfFieldString(QString::number(AValue));
    else
        Driver->SetValueOfFieldInteger(AValue);
    CheckDriverResult(Driver->WriteTable());
}

QDateTime ReadDeviceDateTime()
{
    CheckDriverResult(Driver->ReadDateTime());
    return QDateTime(Driver->Date(), Driver->Time());
}

void SetDeviceDateTime(const QDateTime &ADateTime)
{
    const QTime Time = ADateTime.time();
    Driver->SetDate(ADateTime.date());
    Driver->SetTime(QTime(Time.hour(), Time.minute(), Time.second()));
    CheckDriverResult(Driver->SetDateTime());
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
    Driver->SetModelParamNumber(FFDVersionsModelParam);
    const int Result = Driver->ReadModelParamValue();
    if (Result == UnknownParameter)
        return 0;
    CheckDriverResult(Result);
    return uint32_t(Driver->ModelParamValue().toLongLong());
}

void SendTagStr(int ATag, const QString &AValue)
{
    Driver->SetTagNumber(ATag);
    Driver->SetTagValueStr(AValue);
    Driver->SetTagType(7);
    CheckDriverResult(Driver->FNSendTag());
}

void SendTagInt(int ATag, uint8_t AValue)
{
    Driver->SetTagNumber(ATag);
    Driver->SetTagValueInt(AValue);
    Driver->SetTagType(0);
    CheckDriverResult(Driver->FNSendTag());
}

void SendTagBits(int ATag, uint32_t AValue)
{
    Driver->SetTagNumber(ATag);
    Driver->SetTagValueInt(int(AValue)); // the bits as they are; bit 31 is the sign bit here
    Driver->SetTagType(5);
    CheckDriverResult(Driver->FNSendTag());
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

void SetAdminPassword(TOrmel &ADriver, int APassword)
{
    ADriver.SetSysAdminPassword(APassword);
    ADriver.SetPassword(ADriver.SysAdminPassword());
}
