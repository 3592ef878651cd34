// The fiscal storage: registration, re-registration, closing, and refusals in the wrong state.

#include "support/EmulatorTest.h"

namespace {

class TFiscalStorage : public TEmulatorTest
{
protected:
    std::unique_ptr<TOrmel> D;
    QString RNM;

    void SetUp() override
    {
        TEmulatorTest::SetUp();
        RNM = ReadyToRegister(Kkt1, QStringLiteral("7727563778"));
        D = SerialDriver();
    }
    void TearDown() override
    {
        D.reset();
        TEmulatorTest::TearDown();
    }

    void SetReportData(int AReportType, int AReason = 0)
    {
        D->SetReportTypeInt(AReportType);
        D->SetINN(QStringLiteral("7727563778  "));
        D->SetKKTRegistrationNumber(RNM);
        D->SetTaxType(5);
        D->SetWorkMode(4);
        D->SetRegistrationReasonCode(AReason);
    }
    void Register()
    {
        SetReportData(0);
        ASSERT_EQ(D->FNBeginRegistrationReport(), 0);
        ASSERT_EQ(D->FNBuildRegistrationReport(), 0) << D->ResultCodeDescription().toStdString();
    }
};

TEST_F(TFiscalStorage, FirstRegistrationBuildsTheReportFromPropertiesAndTags)
{
    VirtualBench().SetCurrentDateTime(QDateTime(QDate(2018, 3, 5), QTime(14, 7, 0)));
    ASSERT_EQ(WriteStr(*D, 14, 7, QStringLiteral("ООО Ромашка")), 0);
    SetReportData(0);
    ASSERT_EQ(D->FNBeginRegistrationReport(), 0);
    D->SetTagNumber(1203);
    D->SetTagType(7);
    D->SetTagValueStr(QStringLiteral("500100732259"));
    ASSERT_EQ(D->FNSendTag(), 0);
    ASSERT_EQ(D->FNBuildRegistrationReport(), 0);
    EXPECT_EQ(D->DocumentNumber(), 1);
    const QString Sign = D->FiscalSignAsString();
    EXPECT_FALSE(Sign.isEmpty());

    const TVirtualFiscalStorage FN = VirtualBench().FiscalStorage(Kkt1);
    EXPECT_EQ(FN.State, TFNState::Registered);
    EXPECT_EQ(FN.Unsent, 1);
    ASSERT_EQ(FN.Documents.size(), 1);
    EXPECT_EQ(FN.Documents[0].Tags.value(1203).toString(), QStringLiteral("500100732259"));
    EXPECT_EQ(VirtualBench().TableValue(Kkt1, 14, 1, 2).toString(), QStringLiteral("7727563778"));
    EXPECT_EQ(VirtualBench().TableValue(Kkt1, 14, 1, 3).toString(), RNM);
    EXPECT_EQ(VirtualBench().TableValue(Kkt1, 14, 1, 4).toString(), FN.Serial);
    const QStringList Tape = VirtualBench().Tape(Kkt1);
    ASSERT_FALSE(Tape.isEmpty());
    EXPECT_EQ(Tape.first().trimmed(), QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ"));
    EXPECT_TRUE(Tape.contains(QStringLiteral("ООО Ромашка")));
    EXPECT_EQ(Tape.last(), TapeFullCut);

    // What the register reports afterwards.
    D->SetDocumentNumber(0);
    D->SetINN(QString());
    ASSERT_EQ(D->FNGetFiscalizationResult(), 0);
    EXPECT_EQ(D->INN(), QStringLiteral("7727563778"));
    EXPECT_EQ(D->KKTRegistrationNumber(), RNM);
    EXPECT_EQ(D->TaxType(), 5);
    EXPECT_EQ(D->WorkMode(), 4);
    EXPECT_EQ(D->DocumentNumber(), 1);
    EXPECT_EQ(D->FiscalSignAsString(), Sign);
    EXPECT_EQ(QDateTime(D->Date(), D->Time()), QDateTime(QDate(2018, 3, 5), QTime(14, 7, 0)));
    ASSERT_EQ(D->FNGetInfoExchangeStatus(), 0);
    EXPECT_EQ(D->MessageCount(), 1);
}

TEST_F(TFiscalStorage, ReregistrationAndClosingTheArchive)
{
    Register();
    SetReportData(2, 4);
    ASSERT_EQ(D->FNBeginRegistrationReport(), 0);
    ASSERT_EQ(D->FNBuildReregistrationReport(), 0);
    EXPECT_EQ(D->DocumentNumber(), 2);
    ASSERT_EQ(D->FNGetFiscalizationResult(), 0);
    EXPECT_EQ(D->RegistrationReasonCode(), 4);
    EXPECT_EQ(D->DocumentNumber(), 2);

    ASSERT_EQ(D->FNCloseFiscalMode(), 0);
    const int Closing = D->DocumentNumber();
    EXPECT_EQ(Closing, 3);
    EXPECT_EQ(VirtualBench().FiscalStorage(Kkt1).State, TFNState::ArchiveClosed);
    // The page finds the closing document through FNGetStatus and FNFindDocument.
    D->SetDocumentNumber(0);
    ASSERT_EQ(D->FNGetStatus(), 0);
    EXPECT_EQ(D->DocumentNumber(), Closing);
    ASSERT_EQ(D->FNFindDocument(), 0);
    EXPECT_TRUE(D->Date().isValid());
    ASSERT_EQ(D->FNGetCurrentSessionParams(), 0);
    EXPECT_EQ(D->SessionNumber(), 0);
    D->SetDocumentNumber(9);
    EXPECT_EQ(D->FNFindDocument(), VirtualResult::FNNoData);
    bool Printed = false;
    for (const QString &Line : VirtualBench().Tape(Kkt1))
        Printed = Printed || Line.trimmed() == QStringLiteral("ОТЧЕТ О ЗАКРЫТИИ ФН");
    EXPECT_TRUE(Printed);

    // A new storage starts unregistered.
    const QString Old = VirtualBench().FiscalStorage(Kkt1).Serial;
    VirtualBench().ReplaceFiscalStorage(Kkt1);
    const TVirtualFiscalStorage FN = VirtualBench().FiscalStorage(Kkt1);
    EXPECT_EQ(FN.State, TFNState::NotRegistered);
    EXPECT_NE(FN.Serial, Old);
    EXPECT_EQ(D->FNGetFiscalizationResult(), VirtualResult::FNNoData);
    SetReportData(1);
    ASSERT_EQ(D->FNBeginRegistrationReport(), 0);
    EXPECT_EQ(D->FNBuildRegistrationReport(), 0);
}

TEST_F(TFiscalStorage, OperationsInTheWrongStateAreRefused)
{
    struct TCase
    {
        const char *What;
        TFNState State;
        std::function<int(TOrmel &)> Call;
        int Expected;
    };
    auto Begin = [](int AType) {
        return [AType](TOrmel &O) {
            O.SetReportTypeInt(AType);
            return O.FNBeginRegistrationReport();
        };
    };
    const TCase Cases[] = {
        {"closing an unregistered storage", TFNState::NotRegistered, [](TOrmel &O) { return O.FNCloseFiscalMode(); },
         VirtualResult::FNWrongState},
        {"re-registering an unregistered one", TFNState::NotRegistered, Begin(2), VirtualResult::FNWrongState},
        {"no fiscalization yet", TFNState::NotRegistered, [](TOrmel &O) { return O.FNGetFiscalizationResult(); },
         VirtualResult::FNNoData},
        {"first registration of a registered one", TFNState::Registered, Begin(0), VirtualResult::FNWrongState},
        {"new storage report on the old storage", TFNState::Registered, Begin(1), VirtualResult::FNWrongState},
        {"registration after the archive", TFNState::ArchiveClosed, Begin(0), VirtualResult::FNWrongState},
        {"closing twice", TFNState::ArchiveClosed, [](TOrmel &O) { return O.FNCloseFiscalMode(); },
         VirtualResult::FNWrongState},
        {"tag without a document", TFNState::NotRegistered,
         [](TOrmel &O) {
             O.SetTagNumber(1057);
             O.SetTagType(0);
             return O.FNSendTag();
         },
         VirtualResult::FNNoDocument},
        {"report without beginning", TFNState::NotRegistered, [](TOrmel &O) { return O.FNBuildRegistrationReport(); },
         VirtualResult::FNNoDocument},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.What);
        VirtualBench().SetFNState(Kkt1, C.State);
        EXPECT_EQ(C.Call(*D), C.Expected);
        EXPECT_EQ(D->ResultCodeDescription(), VirtualCodeDescription(C.Expected));
        EXPECT_EQ(VirtualBench().FiscalStorage(Kkt1).State, C.State);
        EXPECT_TRUE(VirtualBench().FiscalStorage(Kkt1).Documents.isEmpty());
    }

    // An open shift blocks registration and closing.
    VirtualBench().SetFNState(Kkt1, TFNState::Registered);
    VirtualBench().EditRegister(Kkt1, [](TVirtualRegister &R) { R.FN.ShiftOpen = true; });
    EXPECT_EQ(D->FNCloseFiscalMode(), VirtualResult::ShiftOpen);
}

TEST_F(TFiscalStorage, ARefusedReportStaysOpenUntilCancelled)
{
    SetReportData(0);
    D->SetINN(QStringLiteral("12345"));
    ASSERT_EQ(D->FNBeginRegistrationReport(), 0);
    EXPECT_EQ(D->FNBuildRegistrationReport(), VirtualResult::FNBadINN);
    EXPECT_TRUE(VirtualBench().FiscalStorage(Kkt1).ReportOpen);
    EXPECT_EQ(D->FNCancelDocument(), 0);
    EXPECT_FALSE(VirtualBench().FiscalStorage(Kkt1).ReportOpen);
    EXPECT_EQ(D->FNCancelDocument(), VirtualResult::FNNoDocument);
    SetReportData(0);
    D->SetKKTRegistrationNumber(QStringLiteral("12-34"));
    ASSERT_EQ(D->FNBeginRegistrationReport(), 0);
    EXPECT_EQ(D->FNBuildRegistrationReport(), VirtualResult::FNBadRNM);
    EXPECT_EQ(VirtualBench().FiscalStorage(Kkt1).State, TFNState::NotRegistered);
}

} // namespace

// Each register keeps a clock of its own: documents carry it, SetDateTime sets it, and it
// cannot go back before the last document or change while a shift is open.
TEST_F(TFiscalStorage, RegisterClock)
{
    const QDateTime Bench(QDate(2018, 3, 5), QTime(14, 7, 0));
    VirtualBench().SetCurrentDateTime(Bench);
    VirtualBench().EditRegister(Kkt1, [](TVirtualRegister &R) { R.ClockOffset = 3600 * 1000; });
    ASSERT_EQ(D->ReadDateTime(), 0);
    EXPECT_LE(qAbs(QDateTime(D->Date(), D->Time()).secsTo(Bench.addSecs(3600))), 5);
    Register();
    const QDateTime Registered = VirtualBench().FiscalStorage(Kkt1).Documents.last().DateTime;
    EXPECT_LE(qAbs(Registered.secsTo(Bench.addSecs(3600))), 5);
    // The other registers keep the bench's clock.
    EXPECT_LE(qAbs(VirtualBench().RegisterDateTime(Kkt2).secsTo(Bench)), 5);

    struct TCase
    {
        const char *Name;
        QDateTime To;
        bool ShiftOpen;
        int Code;
    };
    const TCase Cases[] = {
        {"invalid date", QDateTime(QDate(), QTime(10, 0)), false, VirtualResult::BadParameter},
        {"before the registration", Registered.addSecs(-1), false, VirtualResult::DateBeforeLastDocument},
        {"shift open", Registered.addDays(1), true, VirtualResult::ShiftOpen},
        {"at the registration", Registered, false, 0},
        {"a day later", Registered.addDays(1), false, 0},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const qint64 Offset = VirtualBench().Register(Kkt1).ClockOffset;
        VirtualBench().EditRegister(Kkt1, [&](TVirtualRegister &R) { R.FN.ShiftOpen = Case.ShiftOpen; });
        D->SetDate(Case.To.date());
        D->SetTime(Case.To.time());
        EXPECT_EQ(D->SetDateTime(), Case.Code) << D->ResultCodeDescription().toStdString();
        if (Case.Code != 0) {
            EXPECT_EQ(VirtualBench().Register(Kkt1).ClockOffset, Offset);
            continue;
        }
        EXPECT_LE(qAbs(VirtualBench().RegisterDateTime(Kkt1).secsTo(Case.To)), 5);
        ASSERT_EQ(D->ReadDateTime(), 0);
        EXPECT_LE(qAbs(QDateTime(D->Date(), D->Time()).secsTo(Case.To)), 5);
    }
    EXPECT_EQ(VirtualCodeDescription(VirtualResult::DateBeforeLastDocument),
              QStringLiteral("Дата и время раньше последнего документа ФН"));
    EXPECT_TRUE(VirtualBench().Log().contains(QStringLiteral("SetDateTime D=") + Registered.date().toString(Qt::ISODate)
                                              + QStringLiteral(" T=")
                                              + Registered.time().toString(QStringLiteral("hh:mm:ss"))));
}
