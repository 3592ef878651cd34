// Links, ports, passwords, the log, fault injection and the driver itself.

#include "support/EmulatorTest.h"

#include "device/USBUtils.h"

#include <thread>

namespace {

using TConnection = TEmulatorTest;

TEST_F(TConnection, DefaultBench)
{
    auto D = NewDriver();
    // The driver starts where the default bench's registers are.
    EXPECT_EQ(D->ConnectionType(), 0);
    EXPECT_EQ(D->ComNumber(), 3);
    EXPECT_EQ(D->BaudRate(), 6);
    EXPECT_EQ(D->ComputerName(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(D->TCPPort(), 7778);
    EXPECT_EQ(D->Password(), 1); // not the administrator's: the wizard must set it
    EXPECT_EQ(D->SysAdminPassword(), 30);
    EXPECT_EQ(QStringLiteral("%1.%2.%3.%4")
                  .arg(D->DriverMajorVersion())
                  .arg(D->DriverMinorVersion())
                  .arg(D->DriverRelease())
                  .arg(D->DriverBuild()),
              QStringLiteral("4.13.0.594"));

    ASSERT_EQ(D->GetDeviceMetrics(), 0);
    EXPECT_EQ(D->UDescription(), QStringLiteral("Касса-100Ф"));
    ASSERT_EQ(D->ReadSerialNumber(), 0);
    EXPECT_EQ(D->SerialNumber(), QStringLiteral("0000000000"));
    D->SetModelParamNumber(73);
    ASSERT_EQ(D->ReadModelParamValue(), 0);
    EXPECT_GT(D->ModelParamValue().toInt(), 0);
    EXPECT_EQ(VirtualBench().FiscalStorage(Kkt1).State, TFNState::NotRegistered);
    D->Disconnect();

    D->SetConnectionType(OrmelConnectionTcp);
    ASSERT_EQ(D->GetDeviceMetrics(), 0);
    EXPECT_EQ(D->UModel(), 20);

    TSerialPorts Ports;
    Ports.LoadPorts(true, true);
    ASSERT_EQ(Ports.size(), 2);
    EXPECT_EQ(Ports[0].FriendlyName, QStringLiteral("Виртуальный порт ККТ (COM3)"));
    EXPECT_EQ(Ports[0].ComNumber, 3);
    EXPECT_EQ(Ports[1].Name, QStringLiteral("COM4"));
}

TEST_F(TConnection, NoAnswerComesOnlyAfterTheScaledTimeout)
{
    VirtualBench().SetTimeScale(0.01);
    VirtualBench().EditRegister(Kkt2, [](TVirtualRegister &R) { R.Powered = false; });
    struct TCase
    {
        const char *What;
        std::unique_ptr<TOrmel> Driver;
        int Timeout; // simulated ms
    };
    TCase Cases[] = {
        {"empty port", SerialDriver(4), 1000},
        {"wrong baud rate", SerialDriver(3, 2), 1000},
        {"no such port", SerialDriver(9), 1000},
        {"nobody at the address", TcpDriver(QStringLiteral("10.0.0.1"), 7778), 2000},
        {"register switched off", TcpDriver(QStringLiteral("127.0.0.1"), 7778), 2000},
    };
    for (TCase &C : Cases) {
        SCOPED_TRACE(C.What);
        QElapsedTimer Timer;
        Timer.start();
        EXPECT_EQ(C.Driver->GetECRStatus(), VirtualResult::NoLink);
        EXPECT_GE(Timer.elapsed(), qint64(C.Timeout * 0.01));
        EXPECT_EQ(C.Driver->ResultCode(), -1);
        EXPECT_EQ(C.Driver->ResultCodeDescription(), QStringLiteral("Нет связи"));
    }
    // A register that answers does so at once, also at the scale of a person.
    VirtualBench().SetTimeScale(1);
    QElapsedTimer Timer;
    Timer.start();
    EXPECT_EQ(SerialDriver()->GetECRStatus(), 0);
    EXPECT_LT(Timer.elapsed(), 500);
}

TEST_F(TConnection, ASerialPortServesOneDriverObjectAtATime)
{
    auto A = SerialDriver();
    auto B = SerialDriver();
    EXPECT_EQ(A->LockPort(), 0);
    EXPECT_EQ(B->LockPort(), VirtualResult::PortBusy);
    EXPECT_EQ(B->ResultCodeDescription(), QStringLiteral("Порт занят"));
    EXPECT_EQ(B->GetDeviceMetrics(), VirtualResult::PortBusy);
    EXPECT_EQ(A->GetDeviceMetrics(), 0);
    EXPECT_EQ(A->UnlockPort(), 0);
    // Still open by A's link until A disconnects.
    EXPECT_EQ(B->GetDeviceMetrics(), VirtualResult::PortBusy);
    EXPECT_EQ(A->Disconnect(), 0);
    EXPECT_EQ(B->GetDeviceMetrics(), 0);
    B->Disconnect();

    // A LockPort that waits gets the port when it is released within its time-out.
    ASSERT_EQ(A->LockPort(), 0);
    B->SetTimeout(1000000);
    int Result = -100;
    std::thread Waiter([&] { Result = B->LockPort(); });
    A->UnlockPort();
    Waiter.join();
    EXPECT_EQ(Result, 0);
    EXPECT_EQ(A->LockPort(), VirtualResult::PortBusy);
    // Freeing a driver object frees its port.
    B.reset();
    EXPECT_EQ(A->LockPort(), 0);
}

// What another program holds: a serial port refuses at once, even with a long time-out; the
// register's TCP session refuses after the connection's time-out. Let go, both answer again.
TEST_F(TConnection, HeldByAnotherProgram)
{
    VirtualBench().SetTimeScale(1);
    struct TCase
    {
        const char *Name;
        bool Tcp;
        bool ViaLock;
    };
    for (const TCase Case :
         {TCase{"serial, LockPort", false, true}, TCase{"serial, command", false, false}, TCase{"TCP", true, false}}) {
        SCOPED_TRACE(Case.Name);
        auto D = Case.Tcp ? TcpDriver(QStringLiteral("127.0.0.1"), 7778) : SerialDriver();
        D->SetTimeout(600000);
        D->SetTCPConnectionTimeout(50);
        if (Case.Tcp)
            VirtualBench().EditRegister(Kkt2, [](TVirtualRegister &R) { R.TcpHeld = true; });
        else
            VirtualBench().SetPortHeld(3, true);
        QElapsedTimer Timer;
        Timer.start();
        EXPECT_EQ(Case.ViaLock ? D->LockPort() : D->GetDeviceMetrics(), VirtualResult::PortBusy);
        EXPECT_EQ(D->ResultCodeDescription(), QStringLiteral("Порт занят"));
        EXPECT_LT(Timer.elapsed(), 10000);
        EXPECT_EQ(VirtualBench().Ports().first().Held, !Case.Tcp);
        VirtualBench().SetPortHeld(3, false);
        VirtualBench().EditRegister(Kkt2, [](TVirtualRegister &R) { R.TcpHeld = false; });
        EXPECT_EQ(Case.ViaLock ? D->LockPort() : D->GetDeviceMetrics(), 0);
        D->UnlockPort();
        D->Disconnect();
    }
}

TEST_F(TConnection, WrongPasswordIsRefused)
{
    VirtualBench().EditRegister(Kkt1, [](TVirtualRegister &R) { R.AdminPassword = 123; });
    auto D = SerialDriver();
    EXPECT_EQ(D->GetDeviceMetrics(), 0); // identification needs no password
    EXPECT_EQ(D->GetECRStatus(), VirtualResult::WrongPassword);
    EXPECT_EQ(D->ResultCodeDescription(), QStringLiteral("Неверный пароль"));
    D->SetPassword(123);
    EXPECT_EQ(D->GetECRStatus(), 0);
    // A password is the object's own: a later object (the LAN check's own) starts with the
    // driver's default and is refused until it is given the administrator's.
    auto Later = SerialDriver();
    Later->SetPassword(VirtualBench().DriverSettings().Password);
    EXPECT_EQ(NewDriver()->Password(), VirtualBench().DriverSettings().Password);
    EXPECT_EQ(NewDriver()->SysAdminPassword(), VirtualBench().DriverSettings().SysAdminPassword);
    D->Disconnect();
    EXPECT_EQ(Later->GetECRStatus(), VirtualResult::WrongPassword);
    Later->Disconnect();
    EXPECT_EQ(D->ECRSoftDate(), QDate(2018, 2, 20));
}

TEST_F(TConnection, LogEntriesTellWhoCalledWhatAndWhere)
{
    auto A = SerialDriver();
    auto B = TcpDriver(QStringLiteral("127.0.0.1"), 7778);
    A->SetTableNumber(14);
    A->SetRowNumber(1);
    A->SetFieldNumber(99);
    EXPECT_EQ(A->ReadTable(), VirtualResult::NoField);
    B->SetSerialNumber(QStringLiteral("55"));
    EXPECT_EQ(B->SetSerialNumber(), VirtualResult::SerialAlreadySet);
    B->Disconnect();
    const QList<TVirtualLogEntry> Log = VirtualBench().LogEntries();
    ASSERT_EQ(Log.size(), 3);
    const int IdA = static_cast<TVirtualOrmel &>(*A).Id();
    const int IdB = static_cast<TVirtualOrmel &>(*B).Id();
    EXPECT_EQ(Log[0].DriverId, IdA);
    EXPECT_EQ(Log[0].RegisterId, Kkt1);
    EXPECT_EQ(Log[0].Connection, QStringLiteral("COM3 115200"));
    EXPECT_EQ(Log[0].Text(), QStringLiteral("ReadTable T=14 R=1 F=99"));
    EXPECT_EQ(Log[0].Result, 93);
    EXPECT_EQ(Log[1].DriverId, IdB);
    EXPECT_EQ(Log[1].RegisterId, Kkt2);
    EXPECT_EQ(Log[1].Connection, QStringLiteral("TCP 127.0.0.1:7778"));
    EXPECT_EQ(Log[1].Text(), QStringLiteral("SetSerialNumber S=55"));
    EXPECT_EQ(Log[2].Connection, QString());
    EXPECT_EQ(VirtualBench().Log(Kkt2), QStringList{QStringLiteral("SetSerialNumber S=55")});
    EXPECT_EQ(VirtualBench().LogOfDriver(IdB),
              QStringList({QStringLiteral("SetSerialNumber S=55"), QStringLiteral("Disconnect")}));
}

TEST_F(TConnection, FaultsOnceAlwaysAndByTableAndField)
{
    auto D = SerialDriver();
    auto Read = [&](int AField) {
        D->SetTableNumber(14);
        D->SetRowNumber(1);
        D->SetFieldNumber(AField);
        return D->ReadTable();
    };
    VirtualBench().InjectFault(QStringLiteral("ReadTable"), 3);
    EXPECT_EQ(Read(7), 3);
    EXPECT_EQ(D->ResultCodeDescription(), VirtualCodeDescription(3));
    EXPECT_EQ(Read(7), 0);

    TVirtualFault F;
    F.Method = QStringLiteral("ReadTable");
    F.Table = 14;
    F.Field = 8;
    F.Code = 200;
    F.Description = QStringLiteral("Сбой чтения");
    F.Once = false;
    VirtualBench().InjectFault(F);
    EXPECT_EQ(Read(7), 0);
    EXPECT_EQ(Read(8), 200);
    EXPECT_EQ(D->ResultCodeDescription(), QStringLiteral("Сбой чтения"));
    EXPECT_EQ(Read(8), 200);
    F.Method = QStringLiteral("ReadModelParamValue");
    F.Param = 35;
    F.Code = 51;
    F.Description.clear();
    VirtualBench().InjectFault(F);
    D->SetModelParamNumber(72);
    EXPECT_EQ(D->ReadModelParamValue(), 0);
    D->SetModelParamNumber(35);
    EXPECT_EQ(D->ReadModelParamValue(), 51);
    EXPECT_EQ(D->ResultCodeDescription(), QStringLiteral("Некорректный параметр в команде"));
    VirtualBench().ClearFaults();
    EXPECT_EQ(Read(8), 0);

    // A fault that lets matching calls pass first hits the next one after them, once.
    F = TVirtualFault();
    F.Method = QStringLiteral("ReadTable");
    F.Field = 8;
    F.Code = 4;
    F.Skip = 2;
    VirtualBench().InjectFault(F);
    EXPECT_EQ(Read(8), 0);
    EXPECT_EQ(Read(7), 0);
    EXPECT_EQ(Read(8), 0);
    EXPECT_EQ(Read(8), 4);
    EXPECT_EQ(Read(8), 0);

    // A fault only for another register leaves this one alone; a negative one waits first.
    F = TVirtualFault();
    F.Method = QStringLiteral("GetECRStatus");
    F.RegisterId = Kkt2;
    F.Code = -1;
    VirtualBench().InjectFault(F);
    EXPECT_EQ(D->GetECRStatus(), 0);
    VirtualBench().SetTimeScale(0.01);
    auto T = TcpDriver(QStringLiteral("127.0.0.1"), 7778);
    QElapsedTimer Timer;
    Timer.start();
    EXPECT_EQ(T->GetECRStatus(), -1);
    EXPECT_GE(Timer.elapsed(), 20);
    EXPECT_EQ(VirtualBench().LogEntries().last().Result, -1);
}

TEST_F(TConnection, DriverVersionInstallationAndPortNumber)
{
    VirtualBench().SetDriverVersion(4, 12, 9, 9999);
    auto D = NewDriver();
    EXPECT_EQ(D->DriverMinorVersion(), 12);
    EXPECT_EQ(D->DriverBuild(), 9999);
    D->SetComNumber(7);
    EXPECT_EQ(D->PortNumber(), 7);
    D->SetPortNumber(5);
    EXPECT_EQ(D->ComNumber(), 5);

    VirtualBench().SetDriverInstalled(false);
    EXPECT_THROW(CreateOrmel(), std::exception);
    VirtualBench().SetDriverInstalled(true);
    EXPECT_NE(CreateOrmel(), nullptr);
}

TEST_F(TConnection, PrinterAndPaperTape)
{
    auto D = SerialDriver();
    D->SetFontType(1);
    ASSERT_EQ(D->GetFontMetrics(), 0);
    EXPECT_EQ(D->PrintWidth() / D->CharWidth(), 48);
    D->SetFontType(3);
    EXPECT_EQ(D->GetFontMetrics(), VirtualResult::BadParameter);
    D->SetStringForPrinting(QStringLiteral("Строка"));
    EXPECT_EQ(D->PrintString(), 0);
    D->SetStringQuantity(2);
    EXPECT_EQ(D->FeedDocument(), 0);
    D->SetCutType(true);
    EXPECT_EQ(D->CutCheck(), 0);
    EXPECT_EQ(D->WaitForPrinting(), 0);
    EXPECT_EQ(VirtualBench().Tape(Kkt1), QStringList({QStringLiteral("Строка"), QString(), QString(), TapePartialCut}));

    VirtualBench().EditRegister(Kkt1, [](TVirtualRegister &R) { R.PaperOut = true; });
    EXPECT_EQ(D->PrintString(), VirtualResult::PaperOut);
    EXPECT_EQ(D->FeedDocument(), VirtualResult::PaperOut);
    EXPECT_EQ(D->WaitForPrinting(), VirtualResult::PaperOut);
    EXPECT_EQ(D->ResultCodeDescription(), QStringLiteral("Нет чековой ленты"));
    D->Disconnect();

    // A model without a cutter refuses to cut.
    VirtualBench().AddRegister(MakeVirtualRegister(QStringLiteral("kkt3"), VirtualModelNoOFD));
    VirtualBench().AttachToPort(QStringLiteral("kkt3"), 4);
    auto C = SerialDriver(4);
    C->SetModelParamNumber(35);
    ASSERT_EQ(C->ReadModelParamValue(), 0);
    EXPECT_FALSE(C->ModelParamValue().toBool());
    EXPECT_EQ(C->CutCheck(), VirtualResult::NotSupported);
    C->SetFontType(1);
    ASSERT_EQ(C->GetFontMetrics(), 0);
    EXPECT_EQ(C->PrintWidth() / C->CharWidth(), 32);
}

TEST_F(TConnection, TablesAreTypedAndChecked)
{
    auto D = SerialDriver();
    struct TCase
    {
        int Table, Row, Field;
        int Expected;
    };
    const TCase Reads[] = {
        {14, 1, 7, 0},
        {18, 1, 7, VirtualResult::NoTable},
        {14, 2, 7, VirtualResult::BadRow},
        {14, 0, 7, VirtualResult::BadRow},
        {14, 1, 17, VirtualResult::NoField},
        {99, 1, 1, VirtualResult::NoTable},
    };
    for (const TCase &C : Reads) {
        D->SetTableNumber(C.Table);
        D->SetRowNumber(C.Row);
        D->SetFieldNumber(C.Field);
        EXPECT_EQ(D->ReadTable(), C.Expected) << C.Table << "." << C.Row << "." << C.Field;
        EXPECT_EQ(D->GetFieldStruct(), C.Expected);
        EXPECT_FALSE(D->ResultCodeDescription().isEmpty());
    }
    EXPECT_EQ(WriteInt(*D, 16, 3, 256), VirtualResult::BadValue);
    EXPECT_EQ(WriteInt(*D, 16, 3, 192), 0);
    EXPECT_EQ(WriteStr(*D, 14, 12, QStringLiteral("1234567890123")), VirtualResult::BadValue);
    EXPECT_EQ(WriteStr(*D, 14, 1, QStringLiteral("1")), VirtualResult::ReadOnlyField);
    EXPECT_EQ(WriteInt(*D, 16, 2, 10), VirtualResult::ReadOnlyField);
    // The serial number field follows the register's number, which takes effect at a restart.
    D->SetSerialNumber(QStringLiteral("0012345678"));
    ASSERT_EQ(D->SetSerialNumber(), 0);
    D->SetTableNumber(14);
    D->SetFieldNumber(1);
    ASSERT_EQ(D->ReadTable(), 0);
    EXPECT_EQ(D->ValueOfFieldString(), QStringLiteral("0000000000"));
    EXPECT_EQ(D->SetSerialNumber(), VirtualResult::SerialAlreadySet);
    VirtualBench().RestartRegister(Kkt1, true);
    ASSERT_EQ(D->ReadTable(), 0);
    EXPECT_EQ(D->ValueOfFieldString(), QStringLiteral("0012345678"));
    EXPECT_TRUE(D->FieldType());
    EXPECT_EQ(D->SetSerialNumber(), VirtualResult::SerialAlreadySet);
}

} // namespace
