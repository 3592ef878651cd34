// What the virtual register refuses as a real register and its fiscal storage do, its command
// times, its restarts and its storage's life.

#include "support/EmulatorTest.h"

#include "device/DeviceWait.h"
#include "device/untDriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <set>

namespace {

const QString TestINN = QStringLiteral("7727563778");

class TStrictness : public TEmulatorTest
{
public:
    std::unique_ptr<TOrmel> D;
    QString RNM;

    void SetUp() override
    {
        TEmulatorTest::SetUp();
        Prepare();
    }
    // A register ready for its registration, with a static address (no DHCP changing its
    // tables meanwhile).
    void Prepare()
    {
        RNM = ReadyToRegister(Kkt1, TestINN);
        VirtualBench().SetTableValue(Kkt1, 16, 1, 1, 1);
        D = SerialDriver();
    }
    void TearDown() override
    {
        D.reset();
        TEmulatorTest::TearDown();
    }
    // The report data of a valid first registration (report type 0).
    void ValidReport(int AReportType = 0)
    {
        D->SetReportTypeInt(AReportType);
        D->SetINN(TestINN);
        D->SetKKTRegistrationNumber(RNM);
        D->SetTaxType(2);
        D->SetWorkMode(0);
        D->SetRegistrationReasonCode(AReportType == 2 ? 4 : 0);
    }
    // Opens the report and builds it; the first refusal.
    int Report(bool AReregistration = false)
    {
        const int Begin = D->FNBeginRegistrationReport();
        if (Begin != 0)
            return Begin;
        return AReregistration ? D->FNBuildReregistrationReport() : D->FNBuildRegistrationReport();
    }
    static void Set(int ATable, int AField, const QVariant &AValue)
    {
        VirtualBench().SetTableValue(Kkt1, ATable, 1, AField, AValue);
    }
};

// Everything a refused command must leave as it was.
struct TSnapshot
{
    TVirtualRegister R;
    static TSnapshot Take() { return {VirtualBench().Register(Kkt1)}; }
    void ExpectSame() const
    {
        const TVirtualRegister Now = VirtualBench().Register(Kkt1);
        QStringList Changed;
        for (auto It = Now.Values.cbegin(); It != Now.Values.cend(); ++It)
            if (R.Values.value(It.key()) != It.value())
                Changed.append(QStringLiteral("%1.%2.%3")
                                   .arg(It.key() >> 40)
                                   .arg((It.key() >> 20) & 0xFFFFF)
                                   .arg(It.key() & 0xFFFFF));
        EXPECT_TRUE(Changed.isEmpty()) << Changed.join(u' ').toStdString();
        EXPECT_EQ(Now.Tape, R.Tape);
        EXPECT_EQ(Now.FN.State, R.FN.State);
        EXPECT_EQ(Now.FN.LastDocument, R.FN.LastDocument);
        EXPECT_EQ(Now.FN.Documents.size(), R.FN.Documents.size());
        EXPECT_EQ(Now.FN.Unsent, R.FN.Unsent);
    }
};

TEST_F(TStrictness, RegistrationDataTheRegisterRefuses)
{
    const QDate Today = VirtualBench().CurrentDateTime().date();
    struct TCase
    {
        const char *What;
        std::function<void(TStrictness &)> Spoil;
        int Expected;
        int ReportType = 0;
    };
    const TCase Cases[] = {
        {"ИНН with a wrong check digit", [](TStrictness &T) { T.D->SetINN(QStringLiteral("7727563779")); },
         VirtualResult::FNBadINN},
        {"ИНН of 11 digits", [](TStrictness &T) { T.D->SetINN(QStringLiteral("77275637781")); },
         VirtualResult::FNBadINN},
        {"ИНН with a letter", [](TStrictness &T) { T.D->SetINN(QStringLiteral("77275637a8")); },
         VirtualResult::FNBadINN},
        {"РНМ of 15 digits", [](TStrictness &T) { T.D->SetKKTRegistrationNumber(T.RNM.left(15)); },
         VirtualResult::FNBadRNM},
        {"РНМ of 20 digits", [](TStrictness &T) { T.D->SetKKTRegistrationNumber(T.RNM + QStringLiteral("0000")); },
         VirtualResult::FNBadRNM},
        {"РНМ with a wrong check value",
         [](TStrictness &T) {
             QString Bad = T.RNM;
             Bad[15] = Bad[15] == u'0' ? u'1' : u'0';
             T.D->SetKKTRegistrationNumber(Bad);
         },
         VirtualResult::FNBadRNM},
        {"РНМ made for another ИНН",
         [](TStrictness &T) {
             T.D->SetKKTRegistrationNumber(ValidRNM(QStringLiteral("1"), ValidINN, QStringLiteral("0012345678")));
         },
         VirtualResult::FNBadRNM},
        {"no serial number",
         [](TStrictness &) { VirtualBench().EditRegister(Kkt1, [](TVirtualRegister &R) { R.Serial.clear(); }); },
         VirtualResult::NoSerial},
        {"serial number entered, no restart yet",
         [](TStrictness &) {
             VirtualBench().EditRegister(Kkt1, [](TVirtualRegister &R) {
                 R.PendingSerial = R.Serial;
                 R.Serial.clear();
             });
         },
         VirtualResult::RestartNeeded},
        {"no tax system", [](TStrictness &T) { T.D->SetTaxType(0); }, VirtualResult::BadTaxSystem},
        {"undefined tax bit", [](TStrictness &T) { T.D->SetTaxType(64 | 2); }, VirtualResult::BadTaxSystem},
        {"undefined work-mode bit", [](TStrictness &T) { T.D->SetWorkMode(64); }, VirtualResult::BadWorkMode},
        {"blank user name", [](TStrictness &) { Set(14, 7, QStringLiteral("  ")); }, VirtualResult::NoUserName},
        {"empty address", [](TStrictness &) { Set(14, 9, QString()); }, VirtualResult::NoAddress},
        {"ФФД 1.05 without the place of settlement", [](TStrictness &) { Set(14, 14, QString()); },
         VirtualResult::NoPayPlace},
        {"ФФД 1.0 needs no place of settlement",
         [](TStrictness &) {
             Set(14, 14, QString());
             Set(17, 17, 1);
         },
         VirtualResult::Ok},
        {"automatic mode without the automat number",
         [](TStrictness &T) {
             T.D->SetWorkMode(4);
             Set(23, 1, QString());
         },
         VirtualResult::NoAutomatNumber},
        {"storage past its validity",
         [Today](TStrictness &) {
             VirtualBench().EditRegister(Kkt1, [Today](TVirtualRegister &R) { R.FN.ValidUntil = Today.addDays(-1); });
         },
         VirtualResult::FNExpired},
        {"storage registered already", [](TStrictness &) { VirtualBench().SetFNState(Kkt1, TFNState::Registered); },
         VirtualResult::FNWrongState},
        {"archive closed", [](TStrictness &) { VirtualBench().SetFNState(Kkt1, TFNState::ArchiveClosed); },
         VirtualResult::FNWrongState},
        {"re-registration of an unregistered storage", [](TStrictness &) {}, VirtualResult::FNWrongState, 2},
        {"no ИНН ОФД", [](TStrictness &) { Set(14, 12, QString()); }, VirtualResult::NoOFDINN},
        {"ИНН ОФД of zeros", [](TStrictness &) { Set(14, 12, QStringLiteral("0000000000")); }, VirtualResult::NoOFDINN},
        {"ИНН ОФД with a wrong check digit", [](TStrictness &) { Set(14, 12, QStringLiteral("7704211202")); },
         VirtualResult::FNBadOFDINN},
        {"ИНН ОФД of a person", [](TStrictness &) { Set(14, 12, QStringLiteral("500100732259")); },
         VirtualResult::FNBadOFDINN},
        {"ИНН ОФД with a letter", [](TStrictness &) { Set(14, 12, QStringLiteral("77042112O1")); },
         VirtualResult::FNBadOFDINN},
        {"ИНН ОФД with blanks around it", [](TStrictness &) { Set(14, 12, QStringLiteral(" 7704211201 ")); },
         VirtualResult::Ok},
        {"an autonomous register needs no ИНН ОФД",
         [](TStrictness &T) {
             T.D->SetWorkMode(2);
             Set(14, 12, QString());
         },
         VirtualResult::Ok},
        {"autonomous and Internet", [](TStrictness &T) { T.D->SetWorkMode(2 | 32); },
         VirtualResult::AutonomousInternet},
        {"Internet alone", [](TStrictness &T) { T.D->SetWorkMode(32); }, VirtualResult::Ok},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.What);
        ResetVirtualRegisterForTest();
        Prepare();
        ValidReport(C.ReportType);
        C.Spoil(*this);
        const TSnapshot Before = TSnapshot::Take();
        const int Code = Report(C.ReportType == 2);
        EXPECT_EQ(Code, C.Expected) << D->ResultCodeDescription().toStdString();
        EXPECT_EQ(D->ResultCodeDescription(), VirtualCodeDescription(C.Expected));
        D->FNCancelDocument();
        if (C.Expected != VirtualResult::Ok)
            Before.ExpectSame();
    }
}

TEST_F(TStrictness, TheSameStorageKeepsItsTaxpayer)
{
    ValidReport();
    ASSERT_EQ(Report(), 0) << D->ResultCodeDescription().toStdString();
    const QString OtherINN = QStringLiteral("7736207543");
    struct TCase
    {
        const char *What;
        QString INN;
        int Reason;
        int Expected;
    };
    const TCase Cases[] = {
        {"another taxpayer", OtherINN, 4, VirtualResult::FNINNChanged},
        {"\"Замена ФН\" without a new storage", TestINN, 1, VirtualResult::FNReasonNeedsNewFN},
        {"\"Изменение настроек ККТ\"", TestINN, 4, VirtualResult::Ok},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.What);
        ValidReport(2);
        D->SetINN(C.INN);
        D->SetKKTRegistrationNumber(ValidRNM(QStringLiteral("1"), C.INN, QStringLiteral("0012345678")));
        D->SetRegistrationReasonCode(C.Reason);
        const TSnapshot Before = TSnapshot::Take();
        EXPECT_EQ(Report(true), C.Expected) << D->ResultCodeDescription().toStdString();
        D->FNCancelDocument();
        if (C.Expected != VirtualResult::Ok)
            Before.ExpectSame();
    }
    // A new storage takes a new taxpayer.
    VirtualBench().ReplaceFiscalStorage(Kkt1);
    ValidReport(1);
    D->SetINN(OtherINN);
    D->SetKKTRegistrationNumber(ValidRNM(QStringLiteral("2"), OtherINN, QStringLiteral("0012345678")));
    EXPECT_EQ(Report(), 0) << D->ResultCodeDescription().toStdString();
}

// Tag 1203 is the ИНН of a person: 12 digits with both check digits right.
TEST_F(TStrictness, TheCashiersINNIsAPersons)
{
    const struct
    {
        const char *INN;
        int Expected;
    } Cases[] = {
        {"500100732259", VirtualResult::Ok},
        {"500100732258", VirtualResult::FNBadCashierINN}, // the second check digit
        {"500100732269", VirtualResult::FNBadCashierINN}, // the first
        {"7704211201", VirtualResult::FNBadCashierINN},   // an organisation's
        {"50010073225", VirtualResult::FNBadCashierINN},
        {"50010073225Z", VirtualResult::FNBadCashierINN},
        {"0000000000000", VirtualResult::FNBadCashierINN},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.INN);
        ValidReport();
        ASSERT_EQ(D->FNBeginRegistrationReport(), 0);
        const TSnapshot Before = TSnapshot::Take();
        D->SetTagNumber(1203);
        D->SetTagType(7);
        D->SetTagValueStr(QString::fromUtf8(C.INN));
        EXPECT_EQ(D->FNSendTag(), C.Expected);
        EXPECT_EQ(D->ResultCodeDescription(), VirtualCodeDescription(C.Expected));
        EXPECT_EQ(VirtualBench().FiscalStorage(Kkt1).PendingTags.contains(1203), C.Expected == VirtualResult::Ok);
        Before.ExpectSame();
        EXPECT_EQ(D->FNCancelDocument(), 0);
    }
    // A valid one goes into the report.
    ValidReport();
    ASSERT_EQ(D->FNBeginRegistrationReport(), 0);
    D->SetTagValueStr(QStringLiteral("500100732259"));
    ASSERT_EQ(D->FNSendTag(), 0);
    ASSERT_EQ(D->FNBuildRegistrationReport(), 0) << D->ResultCodeDescription().toStdString();
    EXPECT_EQ(VirtualBench().FiscalStorage(Kkt1).Documents.last().Tags.value(1203).toString(),
              QStringLiteral("500100732259"));
}

// Documents follow one another in time: with the register's clock put back before the last
// document a report is refused as the clock command refuses such a time, naming that document.
TEST_F(TStrictness, AReportNeedsTheClockNotBeforeTheLastDocument)
{
    ValidReport();
    ASSERT_EQ(Report(), 0) << D->ResultCodeDescription().toStdString();
    const QDateTime Last = VirtualBench().FiscalStorage(Kkt1).Documents.last().DateTime;
    const struct
    {
        const char *What;
        qint64 ClockMs; // the register's clock against the last document
        int Expected;
    } Cases[] = {
        {"an hour before", -3600 * 1000, VirtualResult::DateBeforeLastDocument},
        {"two seconds before", -2000, VirtualResult::DateBeforeLastDocument},
        {"a day after", 24 * 3600 * 1000, VirtualResult::Ok},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        const qint64 Offset = VirtualBench().CurrentDateTime().msecsTo(Last) + C.ClockMs;
        VirtualBench().EditRegister(Kkt1, [&](TVirtualRegister &R) { R.ClockOffset = Offset; });
        ValidReport(2);
        D->SetRegistrationReasonCode(4);
        const TSnapshot Before = TSnapshot::Take();
        EXPECT_EQ(Report(true), C.Expected);
        if (C.Expected == VirtualResult::Ok)
            continue;
        EXPECT_EQ(D->ResultCodeDescription(), QStringLiteral("Дата и время раньше последнего документа ФН: ")
                                                  + Last.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
        EXPECT_EQ(D->FNCancelDocument(), 0);
        Before.ExpectSame();
    }
}

TEST_F(TStrictness, AModelWithoutTheNewFieldsKeepsOnlyTheOldFormatCodes)
{
    VirtualBench().AddRegister(MakeVirtualRegister(Kkt1, VirtualModelNoOFD));
    VirtualBench().AttachToPort(Kkt1, 3);
    EXPECT_EQ(WriteInt(*D, 17, 17, 1), 0);
    const TSnapshot Before = TSnapshot::Take();
    EXPECT_EQ(WriteInt(*D, 17, 17, 2), VirtualResult::FFDNotSupported);
    EXPECT_EQ(D->ResultCodeDescription(), QStringLiteral("Версия ФФД не поддерживается ККТ"));
    Before.ExpectSame();
}

TEST_F(TStrictness, AnOpenDocumentTakesOnlyItsOwnCommandsAndStatusQueries)
{
    ValidReport();
    ASSERT_EQ(D->FNBeginRegistrationReport(), 0);
    const TSnapshot Before = TSnapshot::Take();
    const std::function<int(TOrmel &)> Refused[] = {
        [](TOrmel &O) { return WriteStr(O, 14, 7, QStringLiteral("Другой")); },
        [](TOrmel &O) {
            O.SetTableNumber(14);
            O.SetRowNumber(1);
            O.SetFieldNumber(7);
            return O.ReadTable();
        },
        [](TOrmel &O) { return O.ReadSerialNumber(); },
        [](TOrmel &O) { return O.FNCloseFiscalMode(); },
        [](TOrmel &O) { return O.FNBeginRegistrationReport(); },
        [](TOrmel &O) {
            O.SetStringForPrinting(QStringLiteral("строка"));
            return O.PrintString();
        },
    };
    for (const auto &Call : Refused) {
        EXPECT_EQ(Call(*D), VirtualResult::DocumentOpen);
        // Whoever asks: another program's object too.
        auto Other = TcpDriver(QStringLiteral("127.0.0.1"), 7778);
        VirtualBench().EditRegister(Kkt2, [](TVirtualRegister &R) { R.FN.ReportOpen = true; });
        EXPECT_EQ(Call(*Other), VirtualResult::DocumentOpen);
        VirtualBench().EditRegister(Kkt2, [](TVirtualRegister &R) { R.FN.ReportOpen = false; });
    }
    Before.ExpectSame();
    EXPECT_EQ(D->GetECRStatus(), 0);
    EXPECT_EQ(D->FNGetStatus(), 0);
    D->SetTagNumber(1203);
    D->SetTagType(7);
    D->SetTagValueStr(QStringLiteral("500100732259"));
    EXPECT_EQ(D->FNSendTag(), 0);
    EXPECT_EQ(D->FNCancelDocument(), 0);
    EXPECT_EQ(D->ReadSerialNumber(), 0);
}

TEST_F(TStrictness, OverTcpOneSessionAtATime)
{
    VirtualBench().SetTimeScale(0.01);
    auto First = TcpDriver(QStringLiteral("127.0.0.1"), 7778);
    auto Second = TcpDriver(QStringLiteral("127.0.0.1"), 7778);
    Second->SetTCPConnectionTimeout(1000);
    ASSERT_EQ(First->GetECRStatus(), 0);
    QElapsedTimer Timer;
    Timer.start();
    EXPECT_EQ(Second->GetECRStatus(), VirtualResult::NoLink);
    EXPECT_GE(Timer.elapsed(), 8); // its own time-out of 1000 simulated ms
    // The register's own network address is the same register: still taken.
    VirtualBench().SetTableValue(Kkt2, 16, 1, 1, 1);
    for (int I = 0; I < 4; ++I)
        VirtualBench().SetTableValue(Kkt2, 16, 1, 3 + I, QList<int>{10, 0, 0, 7}[I]);
    auto ByNetwork = TcpDriver(QStringLiteral("10.0.0.7"), 7779);
    ByNetwork->SetTCPConnectionTimeout(100);
    EXPECT_EQ(ByNetwork->GetECRStatus(), VirtualResult::NoLink);
    First->Disconnect();
    EXPECT_EQ(Second->GetECRStatus(), 0);
    EXPECT_EQ(ByNetwork->GetECRStatus(), VirtualResult::NoLink);
    Second.reset(); // freeing a driver object ends its session
    EXPECT_EQ(ByNetwork->GetECRStatus(), 0);
}

TEST_F(TStrictness, TextIsKeptInTheRegistersCodePage)
{
    struct TCase
    {
        QString Written, Kept;
    };
    const TCase Cases[] = {
        {QStringLiteral("ООО «Ромашка» №1 €"), QStringLiteral("ООО «Ромашка» №1 €")},
        {QStringLiteral("Café"), QStringLiteral("Caf?")},
        {QStringLiteral("Ёлка 😀 ∑"), QStringLiteral("Ёлка ? ?")}, // a surrogate pair is one character
    };
    for (const TCase &C : Cases) {
        ASSERT_EQ(WriteStr(*D, 14, 7, C.Written), 0);
        D->SetTableNumber(14);
        D->SetFieldNumber(7);
        ASSERT_EQ(D->ReadTable(), 0);
        EXPECT_EQ(D->ValueOfFieldString(), C.Kept);
        D->SetStringForPrinting(C.Written);
        ASSERT_EQ(D->PrintString(), 0);
        EXPECT_EQ(VirtualBench().Tape(Kkt1).last(), C.Kept);
    }
}

TEST_F(TStrictness, SerialNumberAndNetworkSettingsTakeEffectAtARestart)
{
    VirtualBench().EditRegister(Kkt1, [](TVirtualRegister &R) { R.Serial.clear(); });
    D->SetSerialNumber(QStringLiteral("0012345678"));
    ASSERT_EQ(D->SetSerialNumber(), 0);
    ASSERT_EQ(D->ReadSerialNumber(), 0);
    EXPECT_EQ(D->SerialNumber(), QStringLiteral("0000000000"));
    ValidReport();
    EXPECT_EQ(Report(), VirtualResult::RestartNeeded);
    EXPECT_EQ(D->ResultCodeDescription(), QStringLiteral("Заводской номер вступит в силу после перезагрузки ККТ"));

    // While restarting it answers nothing, over either link.
    VirtualBench().RestartRegister(Kkt1);
    EXPECT_TRUE(VirtualBench().IsRestarting(Kkt1));
    EXPECT_EQ(D->GetECRStatus(), VirtualResult::NoLink);
    VirtualBench().RestartRegister(Kkt2);
    EXPECT_EQ(TcpDriver(QStringLiteral("127.0.0.1"), 7778)->GetECRStatus(), VirtualResult::NoLink);
    EXPECT_TRUE(WaitFor([] { return !VirtualBench().IsRestarting(Kkt1) && !VirtualBench().IsRestarting(Kkt2); }));
    ASSERT_EQ(D->ReadSerialNumber(), 0);
    EXPECT_EQ(D->SerialNumber(), QStringLiteral("0012345678"));
    EXPECT_EQ(TcpDriver(QStringLiteral("127.0.0.1"), 7778)->GetECRStatus(), 0);
    ValidReport();
    EXPECT_EQ(Report(), 0) << D->ResultCodeDescription().toStdString();
    EXPECT_EQ(D->SetSerialNumber(), VirtualResult::SerialAlreadySet);
}

TEST_F(TStrictness, CommandsTakeTheirTimeOnTheBenchClock)
{
    struct TCase
    {
        const char *Method;
        int Text, Baud, Lines;
        bool Answered;
        qint64 Min, Max; // simulated ms
    };
    const TCase Cases[] = {
        {"ReadTable", 10, 115200, 0, true, 5, 15},
        {"ReadTable", 10, 9600, 0, true, 40, 60},
        {"ReadTable", 10, 2400, 0, true, 170, 190},
        {"ReadTable", 10, 0, 0, true, 5, 10}, // TCP
        {"PrintString", 40, 115200, 1, true, 40, 100},
        {"FNBuildRegistrationReport", 0, 115200, 12, true, 3000, 4000},
        {"FNBuildRegistrationReport", 0, 115200, 0, false, 1, 20}, // refused at once
        {"FNCloseFiscalMode", 0, 0, 10, true, 3000, 4000},
    };
    for (const TCase &C : Cases) {
        const qint64 Ms = VirtualCommandTime(QLatin1String(C.Method), C.Text, C.Baud, C.Lines, C.Answered);
        EXPECT_GE(Ms, C.Min) << C.Method << " " << C.Baud;
        EXPECT_LE(Ms, C.Max) << C.Method << " " << C.Baud;
    }
    // The bench clock moves on by the command's time: a registration takes seconds.
    ValidReport();
    ASSERT_EQ(D->FNBeginRegistrationReport(), 0);
    const qint64 Start = VirtualBench().Now();
    ASSERT_EQ(D->FNBuildRegistrationReport(), 0);
    EXPECT_GE(VirtualBench().Now() - Start, 3000);
}

TEST_F(TStrictness, ALongCallMarksAWaitOnItsThread)
{
    QList<bool> Marks;
    SetDeviceWaitHandler([&](bool AWaiting) { Marks.append(AWaiting); });
    // 3 simulated seconds at 0.15 real ms each: about 450 real ms.
    VirtualBench().SetTimeScale(0.15);
    EXPECT_EQ(D->GetECRStatus(), 0);
    EXPECT_TRUE(Marks.isEmpty());
    ValidReport();
    ASSERT_EQ(Report(), 0);
    EXPECT_EQ(Marks, QList<bool>({true, false}));
    SetDeviceWaitHandler(nullptr);
}

TEST_F(TStrictness, TheStorageReportsItsLife)
{
    const QDateTime Now = VirtualBench().CurrentDateTime();
    struct TCase
    {
        const char *What;
        std::function<void(TVirtualFiscalStorage &)> Edit;
        int Flags;
    };
    const TCase Cases[] = {
        {"a new storage", [](TVirtualFiscalStorage &) {}, 0},
        {"urgent replacement", [](TVirtualFiscalStorage &FN) { FN.UrgentReplacement = true; },
         FNWarning::UrgentReplacement},
        {"validity ends in 30 days", [Now](TVirtualFiscalStorage &FN) { FN.ValidUntil = Now.date().addDays(30); },
         FNWarning::ValidityEnding},
        {"validity ends in 3 days", [Now](TVirtualFiscalStorage &FN) { FN.ValidUntil = Now.date().addDays(3); },
         FNWarning::ValidityEnding | FNWarning::UrgentReplacement},
        {"memory nearly full", [](TVirtualFiscalStorage &FN) { FN.MemoryNearlyFull = true; },
         FNWarning::MemoryNearlyFull},
        {"a document unsent for 30 days",
         [Now](TVirtualFiscalStorage &FN) {
             FN.Unsent = 2;
             FN.FirstUnsent = Now.addDays(-30);
         },
         FNWarning::UnsentLimit},
        {"a document unsent for 29 days",
         [Now](TVirtualFiscalStorage &FN) {
             FN.Unsent = 1;
             FN.FirstUnsent = Now.addDays(-29);
         },
         0},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.What);
        VirtualBench().ReplaceFiscalStorage(Kkt1);
        VirtualBench().EditRegister(Kkt1, [&](TVirtualRegister &R) { C.Edit(R.FN); });
        ASSERT_EQ(D->FNGetStatus(), 0);
        EXPECT_EQ(D->FNWarningFlags(), C.Flags);
        ASSERT_EQ(D->FNGetExpirationTime(), 0);
        EXPECT_EQ(D->Date(), VirtualBench().FiscalStorage(Kkt1).ValidUntil);
    }

    // The first unsent document: the registration report, until the ОФД has it.
    VirtualBench().ReplaceFiscalStorage(Kkt1);
    ValidReport(1);
    ASSERT_EQ(Report(), 0);
    const QDateTime Registered(D->Date(), D->Time());
    ASSERT_EQ(D->FNGetInfoExchangeStatus(), 0);
    EXPECT_EQ(D->MessageCount(), 1);
    EXPECT_EQ(QDateTime(D->Date(), D->Time()), Registered);
    VirtualBench().SetUnsent(Kkt1, 0);
    ASSERT_EQ(D->FNGetInfoExchangeStatus(), 0);
    EXPECT_FALSE(D->Date().isValid());

    // After its end a storage refuses documents but still closes its archive.
    VirtualBench().EditRegister(Kkt1, [&](TVirtualRegister &R) { R.FN.ValidUntil = Now.date().addDays(-1); });
    ValidReport(2);
    EXPECT_EQ(Report(true), VirtualResult::FNExpired);
    D->FNCancelDocument();
    EXPECT_EQ(D->FNCloseFiscalMode(), 0);
}

TEST_F(TStrictness, EveryCodeHasItsOwnDescriptionAndTheReadmeListsIt)
{
    const QString Generic = VirtualCodeDescription(12345);
    std::set<QString> Seen;
    QFile Readme(QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../../README.md")));
    ASSERT_TRUE(Readme.open(QIODevice::ReadOnly));
    const QString Text = QString::fromUtf8(Readme.readAll());
    for (int Code : VirtualResultCodes()) {
        const QString Description = VirtualCodeDescription(Code);
        EXPECT_NE(Description, Generic) << Code;
        EXPECT_TRUE(Seen.insert(Description).second) << Code;
        EXPECT_TRUE(Text.contains(QStringLiteral("| %1 | %2 |").arg(Code).arg(Description)))
            << "README has no line for " << Code << " " << Description.toStdString();
    }
    // The README's table of codes is the register's table, row for row and in its order.
    QStringList Rows;
    for (const TVirtualResultCode &Row : VirtualResultTable())
        Rows.append(QStringLiteral("| %1 | %2 | %3 |").arg(Row.Code).arg(Row.Description, Row.When));
    const QString Header = QStringLiteral("| Code | Description | When |\n|---|---|---|\n");
    EXPECT_TRUE(Text.contains(Header + Rows.join(QLatin1Char('\n')) + QStringLiteral("\n\n")))
        << "README's table of codes differs from VirtualResultTable()";
}

} // namespace
