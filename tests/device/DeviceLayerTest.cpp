// The device access layer against the virtual register, checked through its command log.

#include "support/EmulatorTest.h"
#include "support/ErrorOf.h"

#include "base/Exceptions.h"
#include "device/OrmelDevice.h"
#include "device/untDriver.h"
#include "device/untUtils2.h"
#include "emulator/VirtualRegister.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The default bench: Driver reaches "kkt1" (Касса-100Ф) on COM3; "kkt2" (Касса-20К, the
// alternative layout group) answers over TCP at 127.0.0.1:7778.
class DeviceLayer : public TSharedDriverTest
{
protected:
    void UseAltModel() { SetTCPConnection(*Driver, QStringLiteral("127.0.0.1"), 7778); }
    // "kkt3" (Касса-5, no ОФД table) on COM4.
    void UseModelWithoutOFD()
    {
        VirtualBench().AddRegister(MakeVirtualRegister(QStringLiteral("kkt3"), VirtualModelNoOFD));
        VirtualBench().AttachToPort(QStringLiteral("kkt3"), 4);
        SetSerialConnection(*Driver, 4, 115200);
    }
    static QStringList Log() { return VirtualBench().Log(); }
};

TEST_F(DeviceLayer, CreateDriverSuspendsTheOFDExchangeAndKeepsOneObject)
{
    ASSERT_NE(Driver, nullptr);
    EXPECT_TRUE(Driver->OFDExchangeSuspended());
    TOrmel *First = Driver;
    CreateDriver();
    EXPECT_EQ(Driver, First);
}

TEST_F(DeviceLayer, CreateDriverFailsWithoutADriverAndTriesAgainLater)
{
    FreeDriver();
    VirtualBench().SetDriverInstalled(false);
    EXPECT_FALSE(ErrorOf([] { CreateDriver(); }).isEmpty());
    EXPECT_EQ(Driver, nullptr);
    EXPECT_THROW(TOrmelDevice(), Exception);
    VirtualBench().SetDriverInstalled(true);
    CreateDriver();
    EXPECT_NE(Driver, nullptr);
}

TEST_F(DeviceLayer, TheTwoErrorMessageForms)
{
    CheckDriverResult(0);
    VirtualBench().InjectFault(QStringLiteral("GetECRStatus"), 5, true, QStringLiteral("Тестовая ошибка"));
    const int Code = Driver->GetECRStatus();
    EXPECT_EQ(Code, 5);
    EXPECT_EQ(ErrorOf([&] { CheckDriverResult(Code); }), QStringLiteral("Ошибка 5, Тестовая ошибка"));

    Driver->Disconnect(); // frees COM3 for the other object
    TOrmelDevice Device;
    Device.Check(0);
    VirtualBench().InjectFault(QStringLiteral("GetECRStatus"), 79);
    const int DeviceCode = Device.GetECRStatus();
    EXPECT_EQ(ErrorOf([&] { Device.Check(DeviceCode); }), QStringLiteral("79, Неверный пароль"));
    EXPECT_EQ(Log(), QStringList({"GetECRStatus", "Disconnect", "GetECRStatus"}));
}

TEST_F(DeviceLayer, TOrmelDeviceForwardsToItsOwnDriver)
{
    TOrmelDevice Device;
    Device.SetComNumber(4);
    EXPECT_EQ(Device.PortNumber(), 4);
    EXPECT_EQ(Driver->ComNumber(), 3);
    Device.SetComNumber(3);
    EXPECT_EQ(Device.GetDeviceMetrics(), 0);
    EXPECT_EQ(Device.UModel(), 45);
    EXPECT_EQ(Device.UDescription(), QStringLiteral("Касса-100Ф"));
    EXPECT_EQ(Device.ResultCodeDescription(), QStringLiteral("Ошибок нет"));
}

TEST_F(DeviceLayer, ModelTableNumberAsksTheModelOnEveryCallAndOnlyForMappedTables)
{
    EXPECT_EQ(ModelTableNumber(17), 17);
    EXPECT_EQ(ModelTableNumber(16), 16);
    EXPECT_TRUE(Log().isEmpty());

    EXPECT_EQ(ModelTableNumber(18), 14);
    EXPECT_EQ(ModelTableNumber(18), 14);
    EXPECT_EQ(ModelTableNumber(19), 15);
    EXPECT_EQ(ModelTableNumber(24), 23);
    EXPECT_EQ(Log(), QStringList({"ReadModelParamValue N=72", "ReadModelParamValue N=72", "ReadModelParamValue N=73",
                                  "ReadModelParamValue N=75"}));

    UseModelWithoutOFD();
    EXPECT_EQ(ModelTableNumber(19), 0);
}

TEST_F(DeviceLayer, AFailedModelParameterStopsTheTableAccess)
{
    TVirtualFault Fault;
    Fault.Method = QStringLiteral("ReadModelParamValue");
    Fault.Code = 51;
    VirtualBench().InjectFault(Fault);
    Driver->SetTableNumber(99);
    EXPECT_EQ(ErrorOf([] { ReadTableStr(18, 1, 7); }), QStringLiteral("Ошибка 51, Некорректный параметр в команде"));
    EXPECT_EQ(Log(), QStringList({"ReadModelParamValue N=72"}));
    EXPECT_EQ(Driver->TableNumber(), 99);
}

TEST_F(DeviceLayer, TableReadsAndWritesUseTheModelsNumbers)
{
    WriteTableStr(18, 1, 7, QStringLiteral("ООО Ромашка"));
    EXPECT_EQ(ReadTableStr(18, 1, 7), QStringLiteral("ООО Ромашка"));
    WriteTableInt(18, 1, 5, 3);
    EXPECT_EQ(ReadTableInt(18, 1, 5), 3);
    WriteTableInt(16, 1, 3, 10);
    EXPECT_EQ(Log(),
              QStringList({"ReadModelParamValue N=72", "WriteTable T=14 R=1 F=7 S=ООО Ромашка",
                           "ReadModelParamValue N=72", "ReadTable T=14 R=1 F=7", "ReadModelParamValue N=72",
                           "GetFieldStruct T=14 R=1 F=5", "WriteTable T=14 R=1 F=5 I=3", "ReadModelParamValue N=72",
                           "ReadTable T=14 R=1 F=5", "GetFieldStruct T=16 R=1 F=3", "WriteTable T=16 R=1 F=3 I=10"}));
    EXPECT_EQ(VirtualBench().TableValue(QStringLiteral("kkt1"), 14, 1, 7).toString(), QStringLiteral("ООО Ромашка"));
}

TEST_F(DeviceLayer, WriteTableIntIntoAStringFieldWritesDecimalText)
{
    UseAltModel(); // its TCP port field (table 21 field 4) is a string field
    WriteTableInt(21, 1, 4, 7780);
    EXPECT_EQ(Log(), QStringList({"GetFieldStruct T=21 R=1 F=4", "WriteTable T=21 R=1 F=4 S=7780"}));
    const QVariant Stored = VirtualBench().TableValue(QStringLiteral("kkt2"), 21, 1, 4);
    EXPECT_EQ(Stored.typeId(), QMetaType::QString);
    EXPECT_EQ(Stored.toString(), QStringLiteral("7780"));
    EXPECT_EQ(ReadTableInt(21, 1, 4), 7780);
}

TEST_F(DeviceLayer, OptionalReadersAcceptOnlyAMissingField)
{
    UseModelWithoutOFD(); // table 18 without fields 14 to 16
    EXPECT_EQ(ReadTableStrOpt(18, 1, 14), QString());
    EXPECT_EQ(ReadTableIntOpt(18, 1, 16), 0);
    EXPECT_EQ(Log(), QStringList({"ReadModelParamValue N=72", "ReadTable T=18 R=1 F=14", "ReadModelParamValue N=72",
                                  "ReadTable T=18 R=1 F=16"}));
    EXPECT_EQ(ErrorOf([] { ReadTableStr(18, 1, 14); }), QStringLiteral("Ошибка 93, Поле таблицы не определено"));
    EXPECT_EQ(ErrorOf([] { ReadTableInt(18, 1, 16); }), QStringLiteral("Ошибка 93, Поле таблицы не определено"));

    // Any other refusal raises also in the optional readers.
    TVirtualFault Fault;
    Fault.Method = QStringLiteral("ReadTable");
    Fault.Table = 18;
    Fault.Field = 7;
    Fault.Code = 3;
    Fault.Once = false;
    Fault.Description = QStringLiteral("Ошибка ФН");
    VirtualBench().InjectFault(Fault);
    EXPECT_EQ(ErrorOf([] { ReadTableStrOpt(18, 1, 7); }), QStringLiteral("Ошибка 3, Ошибка ФН"));
    EXPECT_EQ(ErrorOf([] { ReadTableIntOpt(18, 1, 7); }), QStringLiteral("Ошибка 3, Ошибка ФН"));
    // A field that exists is read as usual.
    VirtualBench().ClearFaults();
    EXPECT_EQ(ReadTableStrOpt(18, 1, 13), QStringLiteral("www.nalog.ru"));
}

TEST_F(DeviceLayer, OptionalFieldsOfTheCatalogueOnAModelThatLacksThem)
{
    UseModelWithoutOFD(); // table 18 without fields 14 to 17
    const QString NoField = QStringLiteral("Ошибка 93, Поле таблицы не определено");
    EXPECT_EQ(ReadField(DeviceField::PayPlace), QString());
    EXPECT_EQ(ReadField(DeviceField::Agent), 0);
    EXPECT_EQ(ReadField(DeviceField::UsageConditions), 0);
    // Nothing to keep needs no field; a value does, and fails with the register's message.
    const struct
    {
        const char *Case;
        std::function<void()> Write;
        QString Error;
    } Writes[] = {
        {"empty text", [] { WriteField(DeviceField::SenderEmail, QString()); }, QString()},
        {"zero", [] { WriteField(DeviceField::Agent, 0); }, QString()},
        {"text", [] { WriteField(DeviceField::PayPlace, QStringLiteral("Зал")); }, NoField},
        {"number", [] { WriteField(DeviceField::Agent, 1); }, NoField},
    };
    for (const auto &W : Writes)
        EXPECT_EQ(ErrorOf(W.Write), W.Error) << W.Case;

    // A field every model has raises on a missing field like any other failure.
    VirtualBench().InjectFault(QStringLiteral("ReadTable"), 93);
    EXPECT_EQ(ErrorOf([] { ReadField(DeviceField::User); }), NoField);
    VirtualBench().InjectFault(QStringLiteral("WriteTable"), 93);
    EXPECT_EQ(ErrorOf([] { WriteField(DeviceField::User, QString()); }), NoField);
}

TEST_F(DeviceLayer, IsAltLayoutModelByModelCode)
{
    for (int Model = 0; Model <= 45; ++Model) {
        VirtualBench().EditRegister(QStringLiteral("kkt1"), [&](TVirtualRegister &R) { R.UModel = Model; });
        const bool Expected = Model == 16 || Model == 19 || Model == 20 || Model == 21 || Model == 40 || Model == 41;
        EXPECT_EQ(IsAltLayoutModel(), Expected) << Model;
    }
    VirtualBench().InjectFault(QStringLiteral("GetDeviceMetrics"), -1);
    EXPECT_EQ(ErrorOf([] { IsAltLayoutModel(); }), QStringLiteral("Ошибка -1, Нет связи"));
}

TEST_F(DeviceLayer, WriteFFDVersionOnBothModelGroups)
{
    struct TCase
    {
        bool Alt;
        int Code;
        QStringList Log;
        int Stored;
    };
    const TCase Cases[] = {
        {true, 0, {"GetDeviceMetrics", "GetFieldStruct T=10 R=1 F=4", "WriteTable T=10 R=1 F=4 I=0"}, 0},
        {true, 1, {"GetDeviceMetrics", "GetFieldStruct T=10 R=1 F=4", "WriteTable T=10 R=1 F=4 I=0"}, 0},
        {true, 2, {"GetDeviceMetrics", "GetFieldStruct T=10 R=1 F=4", "WriteTable T=10 R=1 F=4 I=2"}, 2},
        {false, 0, {"GetDeviceMetrics", "GetFieldStruct T=17 R=1 F=17", "WriteTable T=17 R=1 F=17 I=0"}, 0},
        {false,
         1,
         {"GetDeviceMetrics", "GetFieldStruct T=17 R=1 F=17", "WriteTable T=17 R=1 F=17 I=1",
          "GetFieldStruct T=17 R=1 F=3", "WriteTable T=17 R=1 F=3 I=2"},
         1},
        {false,
         2,
         {"GetDeviceMetrics", "GetFieldStruct T=17 R=1 F=17", "WriteTable T=17 R=1 F=17 I=2",
          "GetFieldStruct T=17 R=1 F=3", "WriteTable T=17 R=1 F=3 I=2"},
         2},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(testing::Message() << "alt " << C.Alt << ", code " << C.Code);
        ResetVirtualRegisterForTest();
        CreateAdminDriver();
        if (C.Alt)
            UseAltModel();
        WriteFFDVersion(C.Code);
        EXPECT_EQ(Log(), C.Log);
        VirtualBench().ClearLog();
        EXPECT_EQ(ReadFFDVersion(), C.Stored);
        EXPECT_EQ(Log(),
                  QStringList({"GetDeviceMetrics", C.Alt ? "ReadTable T=10 R=1 F=4" : "ReadTable T=17 R=1 F=17"}));
        if (!C.Alt) {
            EXPECT_EQ(VirtualBench().TableValue(QStringLiteral("kkt1"), 17, 1, 3).toInt(), C.Code > 0 ? 2 : 0);
        }
    }
}

TEST_F(DeviceLayer, TagsGoToTheOpenDocument)
{
    VirtualBench().EditRegister(QStringLiteral("kkt1"),
                                [](TVirtualRegister &R) { R.Serial = QStringLiteral("0012345678"); });
    Driver->SetReportTypeInt(0);
    CheckDriverResult(Driver->FNBeginRegistrationReport());
    SendTagStr(1203, QStringLiteral("500100732259"));
    SendTagInt(1057, 5);
    EXPECT_EQ(Log(), QStringList({"FNBeginRegistrationReport", "FNSendTag Tag=1203 Type=7 S=500100732259",
                                  "FNSendTag Tag=1057 Type=0 I=5"}));
    const TVirtualFiscalStorage FN = VirtualBench().FiscalStorage(QStringLiteral("kkt1"));
    EXPECT_EQ(FN.PendingTags.value(1203).toString(), QStringLiteral("500100732259"));
    EXPECT_EQ(FN.PendingTags.value(1057).toInt(), 5);

    CheckDriverResult(Driver->FNCancelDocument());
    EXPECT_EQ(ErrorOf([] { SendTagInt(1057, 1); }), QStringLiteral("Ошибка 12, Документ не открыт"));
}

TEST_F(DeviceLayer, BitHelpers)
{
    uint8_t Byte = 0;
    SetBit(Byte, 0);
    SetBit(Byte, 6);
    SetBit(Byte, 6);
    EXPECT_EQ(Byte, 0x41);
    EXPECT_TRUE(TestBit(Byte, 0));
    EXPECT_FALSE(TestBit(Byte, 1));
    EXPECT_TRUE(TestBit(Byte, 6));
    EXPECT_FALSE(TestBit(Byte, 7));

    using TSet = void (*)(uint8_t &);
    using TTest = bool (*)(int);
    const struct
    {
        TSet Set;
        TTest Test;
        int Bit;
    } Fixed[] = {
        {SetWorkModeEncryption, IsWorkModeEncryption, 0},
        {SetWorkModeAutonomous, IsWorkModeAutonomous, 1},
        {SetWorkModeAutomatic, IsWorkModeAutomatic, 2},
        {SetWorkModeServices, IsWorkModeServices, 3},
        {SetWorkModeBSO, IsWorkModeBSO, 4},
        {SetWorkModeInternet, IsWorkModeInternet, 5},
        {SetTaxOSN, IsTaxOSN, 0},
        {SetTaxUSNIncome, IsTaxUSNIncome, 1},
        {SetTaxUSNIncomeExpense, IsTaxUSNIncomeExpense, 2},
        {SetTaxENVD, IsTaxENVD, 3},
        {SetTaxESN, IsTaxESN, 4},
        {SetTaxPSN, IsTaxPSN, 5},
    };
    for (const auto &F : Fixed) {
        uint8_t Value = 0;
        F.Set(Value);
        EXPECT_EQ(Value, 1 << F.Bit);
        EXPECT_TRUE(F.Test(1 << F.Bit));
        EXPECT_FALSE(F.Test(0xFF & ~(1 << F.Bit)));
    }
    const TSet Agents[] = {SetAgentBankPayAgent, SetAgentBankPaySubagent, SetAgentPayAgent, SetAgentPaySubagent};
    for (int Bit = 0; Bit < 4; ++Bit) {
        uint8_t Value = 0;
        Agents[Bit](Value);
        EXPECT_EQ(Value, 1 << Bit);
    }
}

TEST(TOrmelBaudrateTest, BothWaysWithValuesOutsideTheTable)
{
    const int Rates[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};
    for (int Code = 0; Code < 10; ++Code) {
        EXPECT_EQ(TOrmelBaudrate::BaudrateToCode(Rates[Code]), Code);
        EXPECT_EQ(TOrmelBaudrate::CodeToBaudrate(Code), Rates[Code]);
        EXPECT_TRUE(TOrmelBaudrate::IsSupported(Rates[Code]));
    }
    for (int Rate : {1200, 0, -1, 14400, 1000000}) {
        EXPECT_EQ(TOrmelBaudrate::BaudrateToCode(Rate), 6) << Rate;
        EXPECT_FALSE(TOrmelBaudrate::IsSupported(Rate)) << Rate;
    }
    for (int Code : {10, -1, 100})
        EXPECT_EQ(TOrmelBaudrate::CodeToBaudrate(Code), 115200) << Code;
}

TEST_F(DeviceLayer, ConnectionSettings)
{
    SetTCPConnection(*Driver, QStringLiteral("127.0.0.1"), 7778);
    EXPECT_EQ(Driver->ConnectionType(), 6);
    EXPECT_EQ(Driver->ComputerName(), QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(Driver->UseIPAddress());
    EXPECT_EQ(Driver->TCPPort(), 7778);
    EXPECT_EQ(Driver->TCPConnectionTimeout(), 2000);
    CheckDriverResult(Driver->GetDeviceMetrics());
    EXPECT_EQ(Driver->UModel(), 20);

    SetSerialConnection(*Driver, 3, 115200);
    EXPECT_EQ(Driver->ConnectionType(), 0);
    EXPECT_EQ(Driver->ComNumber(), 3);
    EXPECT_EQ(Driver->BaudRate(), 6);
    EXPECT_EQ(Driver->Timeout(), 1000);
    CheckDriverResult(Driver->GetDeviceMetrics());
    EXPECT_EQ(Driver->UModel(), 45);

    TOrmelDevice Device;
    VirtualBench().ClearLog();
    SetSearchConnection(Device, 4, 2400);
    EXPECT_EQ(VirtualBench().Log(), QStringList({"Disconnect"}));
    EXPECT_EQ(Device.PortNumber(), 4);
    EXPECT_EQ(Device.BaudRate(), 0);
    EXPECT_EQ(Device.Timeout(), 1000);
    EXPECT_EQ(Device.SearchTimeout(), 600);
    EXPECT_EQ(Device.MaxCommandSendCount(), 1);
    EXPECT_EQ(Device.MaxAnswerReadCount(), 1);

    auto Lan = CreateOrmel();
    SetLANTestConnection(*Lan, QStringLiteral("192.168.1.10"), 7779);
    EXPECT_EQ(Lan->ConnectionType(), 6);
    EXPECT_EQ(Lan->TCPConnectionTimeout(), 10000);

    SetAdminPassword(*Driver, 123);
    EXPECT_EQ(Driver->SysAdminPassword(), 123);
    EXPECT_EQ(Driver->Password(), 123);
    EXPECT_EQ(Driver->GetECRStatus(), 79); // the register's password is 30
}

} // namespace
