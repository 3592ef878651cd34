// The fiscal storage of a register with ФФД 1.1 and 1.2: what it refuses in a registration
// report, with its message and nothing changed, and what it records.

#include "support/EmulatorTest.h"

namespace {

constexpr int TagChangeReasons = 1205;
constexpr int TagFFDVersion = 1209;
constexpr int TagUsageConditions = 1290;
constexpr int FiscalTable = 14; // logical 18 of this model
constexpr int FFD105 = 2;
constexpr int FFD11 = 3;
constexpr int FFD12 = 4;

qint64 Bits(std::initializer_list<int> ABits)
{
    qint64 Value = 0;
    for (int Bit : ABits)
        Value |= qint64(1) << Bit;
    return Value;
}

class TFormats : public TEmulatorTest
{
protected:
    std::unique_ptr<TOrmel> D;
    QString RNM;

    void SetUp() override
    {
        TEmulatorTest::SetUp();
        TVirtualRegister R = MakeVirtualRegister(Kkt1, VirtualModelFFD12);
        R.Serial = QStringLiteral("0012345678");
        R.Network.DhcpDelay = -1; // no address arrives in the middle of a comparison of the tables
        VirtualBench().AddRegister(R);
        RNM = ReadyToRegister(Kkt1, QStringLiteral("7707083893"));
        D = SerialDriver();
    }
    void TearDown() override
    {
        D.reset();
        TEmulatorTest::TearDown();
    }

    void SetFFD(int ACode) { ASSERT_EQ(WriteInt(*D, 17, 17, ACode), 0) << ACode; }
    void SendBits(int ATag, qint64 AValue)
    {
        D->SetTagNumber(ATag);
        D->SetTagType(5);
        D->SetTagValueInt(int(quint32(AValue)));
        ASSERT_EQ(D->FNSendTag(), 0) << D->ResultCodeDescription().toStdString();
    }
    // Begins a report of AType, sends the tags and builds it; the result code.
    int Report(int AType, const QMap<int, qint64> &ATags, int AWorkMode = 0)
    {
        D->SetReportTypeInt(AType);
        D->SetINN(QStringLiteral("7707083893"));
        D->SetKKTRegistrationNumber(RNM);
        D->SetTaxType(1);
        D->SetWorkMode(AWorkMode);
        D->SetRegistrationReasonCode(3); // the code of the earlier formats; ignored from 1.1 on
        EXPECT_EQ(D->FNBeginRegistrationReport(), 0) << D->ResultCodeDescription().toStdString();
        for (auto It = ATags.begin(); It != ATags.end(); ++It)
            SendBits(It.key(), It.value());
        return AType == 2 ? D->FNBuildReregistrationReport() : D->FNBuildRegistrationReport();
    }
    void RegisterIn(int AFFD)
    {
        SetFFD(AFFD);
        ASSERT_EQ(Report(0, {}), 0) << D->ResultCodeDescription().toStdString();
    }
};

TEST_F(TFormats, RefusalsOfTheLaterFormatsChangeNothing)
{
    struct TCase
    {
        const char *Name;
        int RegisteredIn; // ФФД of the registration before; -1: none
        bool NewStorage;  // the storage replaced since
        int FFD;          // ФФД of this report
        int Type;         // ReportTypeInt
        QMap<int, qint64> Tags;
        qint64 Conditions; // table 14 field 17
        int Code;
        const char16_t *Message;
    };
    const TCase Cases[] = {
        {"re-registration without reasons",
         FFD12,
         false,
         FFD12,
         2,
         {},
         0,
         VirtualResult::FNNoChangeReasons,
         u"Не указаны причины изменения сведений о ККТ"},
        {"an empty set of reasons",
         FFD12,
         false,
         FFD12,
         2,
         {{TagChangeReasons, 0}},
         0,
         VirtualResult::FNNoChangeReasons,
         u"Не указаны причины изменения сведений о ККТ"},
        {"ФФД 1.1 without reasons",
         FFD11,
         false,
         FFD11,
         2,
         {},
         0,
         VirtualResult::FNNoChangeReasons,
         u"Не указаны причины изменения сведений о ККТ"},
        {"a new storage without its reason",
         FFD12,
         true,
         FFD12,
         1,
         {{TagChangeReasons, Bits({1})}},
         0,
         VirtualResult::FNNoNewFNReason,
         u"Не указана причина «Замена ФН» при замене ФН"},
        {"the storage's reason with the same storage",
         FFD12,
         false,
         FFD12,
         2,
         {{TagChangeReasons, Bits({0, 1})}},
         0,
         VirtualResult::FNReasonNeedsNewFN,
         u"Причина \"Замена ФН\" невозможна без замены ФН"},
        {"1.05 to 1.2 without the format's reason",
         FFD105,
         false,
         FFD12,
         2,
         {{TagChangeReasons, Bits({1})}},
         0,
         VirtualResult::FNNoFFDReason,
         u"Не указана причина «Изменение версии ФФД»"},
        {"a reason the order does not define",
         FFD12,
         false,
         FFD12,
         2,
         {{TagChangeReasons, Bits({1, 25})}},
         0,
         VirtualResult::FNBadTag,
         u"Некорректный реквизит"},
        {"reasons in a first registration",
         -1,
         false,
         FFD12,
         0,
         {{TagChangeReasons, Bits({1})}},
         0,
         VirtualResult::FNBadTag,
         u"Некорректный реквизит"},
        {"reasons in ФФД 1.05",
         FFD105,
         false,
         FFD105,
         2,
         {{TagChangeReasons, Bits({1})}},
         0,
         VirtualResult::FNBadTag,
         u"Некорректный реквизит"},
        {"a condition of use the register does not keep",
         -1,
         false,
         FFD12,
         0,
         {},
         Bits({3}),
         VirtualResult::FNBadConditions,
         u"Некорректные признаки условий применения ККТ"},
        {"a condition above the last the order defines",
         -1,
         false,
         FFD12,
         0,
         {},
         Bits({14, 17}),
         VirtualResult::FNBadConditions,
         u"Некорректные признаки условий применения ККТ"},
        {"1.2 down to 1.05 on the same storage",
         FFD12,
         false,
         FFD105,
         2,
         {},
         0,
         VirtualResult::FNFFDLowered,
         u"Версия ФФД не может быть понижена без замены ФН"},
        {"1.2 down to 1.1 on the same storage",
         FFD12,
         false,
         FFD11,
         2,
         {{TagChangeReasons, Bits({21})}},
         0,
         VirtualResult::FNFFDLowered,
         u"Версия ФФД не может быть понижена без замены ФН"},
        {"1.1 down to 1.05 on the same storage",
         FFD11,
         false,
         FFD105,
         2,
         {},
         0,
         VirtualResult::FNFFDLowered,
         u"Версия ФФД не может быть понижена без замены ФН"},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        D.reset();
        SetUp();
        if (Case.RegisteredIn >= 0)
            RegisterIn(Case.RegisteredIn);
        if (Case.NewStorage)
            VirtualBench().ReplaceFiscalStorage(Kkt1);
        SetFFD(Case.FFD);
        ASSERT_EQ(WriteInt(*D, FiscalTable, 17, int(Case.Conditions)), 0);
        const TVirtualRegister Before = VirtualBench().Register(Kkt1);

        EXPECT_EQ(Report(Case.Type, Case.Tags), Case.Code);
        EXPECT_EQ(D->ResultCodeDescription(), QString::fromUtf16(Case.Message));
        EXPECT_EQ(D->FNCancelDocument(), 0);

        const TVirtualRegister After = VirtualBench().Register(Kkt1);
        EXPECT_EQ(After.Values, Before.Values);
        EXPECT_EQ(After.FN.State, Before.FN.State);
        EXPECT_EQ(After.FN.LastDocument, Before.FN.LastDocument);
        EXPECT_EQ(After.FN.Documents.size(), Before.FN.Documents.size());
        EXPECT_EQ(After.FN.Unsent, Before.FN.Unsent);
        EXPECT_FALSE(After.FN.ReportOpen);
        EXPECT_EQ(After.Tape, Before.Tape);
    }
}

TEST_F(TFormats, TheReportRecordsTheFormatItsReasonsAndConditions)
{
    RegisterIn(FFD105);
    // A register that knows the later formats records the version of every report.
    EXPECT_EQ(VirtualBench().FiscalStorage(Kkt1).Documents.last().Tags.value(TagFFDVersion).toInt(), FFD105);
    EXPECT_FALSE(VirtualBench().FiscalStorage(Kkt1).Documents.last().Tags.contains(TagUsageConditions));

    SetFFD(FFD12);
    ASSERT_EQ(WriteInt(*D, FiscalTable, 17, int(Bits({1, 8}))), 0);
    // Forms of strict accountability, the Internet and services come from the work mode.
    ASSERT_EQ(Report(2, {{TagChangeReasons, Bits({21, 31})}}, 0x38), 0) << D->ResultCodeDescription().toStdString();
    const TVirtualDocument Doc = VirtualBench().FiscalStorage(Kkt1).Documents.last();
    EXPECT_EQ(Doc.Kind, TVirtualDocument::Reregistration);
    EXPECT_EQ(Doc.Tags.value(TagChangeReasons).toLongLong(), Bits({21, 31}));
    EXPECT_EQ(Doc.Tags.value(TagFFDVersion).toInt(), FFD12);
    EXPECT_EQ(Doc.Tags.value(TagUsageConditions).toLongLong(), Bits({1, 2, 5, 8, 9}));
    EXPECT_TRUE(VirtualBench().Log().contains(QStringLiteral("FNSendTag Tag=1205 Type=5 I=%1").arg(Bits({21, 31}))));

    // The bench file keeps the tags, bit 31 included.
    const QByteArray Json = VirtualBench().SaveJson();
    QString Error;
    ASSERT_TRUE(VirtualBench().LoadJson(Json, QStringLiteral("bench.json"), &Error)) << Error.toStdString();
    EXPECT_EQ(VirtualBench().FiscalStorage(Kkt1).Documents.last().Tags, Doc.Tags);
    // And the format each registration was made in, which a later one on this storage cannot lower.
    EXPECT_EQ(VirtualBench().FiscalStorage(Kkt1).Documents.first().FFD, FFD105);
    EXPECT_EQ(VirtualBench().FiscalStorage(Kkt1).Documents.last().FFD, FFD12);
}

// The later conditions of use (vending machine, catering, wholesale trade) are kept like the
// others and recorded with the work mode's.
TEST_F(TFormats, TheLaterConditionsOfUseAreKeptAndRecorded)
{
    SetFFD(FFD12);
    ASSERT_EQ(WriteInt(*D, FiscalTable, 17, int(Bits({13, 14, 15, 16}))), 0);
    ASSERT_EQ(Report(0, {}, 0x20), 0) << D->ResultCodeDescription().toStdString();
    const TVirtualDocument Doc = VirtualBench().FiscalStorage(Kkt1).Documents.last();
    EXPECT_EQ(Doc.Tags.value(TagUsageConditions).toLongLong(), Bits({5, 13, 14, 15, 16}));
}

// A storage stays in its format or goes up; a new storage starts anew. The refusals are in the
// table above.
TEST_F(TFormats, AStorageKeepsItsFormatOrGoesUp)
{
    const struct
    {
        const char *Name;
        int RegisteredIn;
        bool NewStorage;
        int FFD;
        int Type;
        QMap<int, qint64> Tags;
    } Cases[] = {
        {"1.05 up to 1.2", FFD105, false, FFD12, 2, {{TagChangeReasons, Bits({21})}}},
        {"1.05 up to 1.1", FFD105, false, FFD11, 2, {{TagChangeReasons, Bits({21})}}},
        {"1.2 stays 1.2", FFD12, false, FFD12, 2, {{TagChangeReasons, Bits({1})}}},
        {"1.05 stays 1.05", FFD105, false, FFD105, 2, {}},
        {"1.2, then a new storage in 1.05", FFD12, true, FFD105, 1, {}},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        D.reset();
        SetUp();
        RegisterIn(Case.RegisteredIn);
        if (Case.NewStorage)
            VirtualBench().ReplaceFiscalStorage(Kkt1);
        SetFFD(Case.FFD);
        EXPECT_EQ(Report(Case.Type, Case.Tags), 0) << D->ResultCodeDescription().toStdString();
        EXPECT_EQ(VirtualBench().FiscalStorage(Kkt1).Documents.last().FFD, Case.FFD);
    }
}

TEST_F(TFormats, TheModelTakesOnlyTheVersionsOfItsStorage)
{
    D->SetModelParamNumber(80);
    ASSERT_EQ(D->ReadModelParamValue(), 0);
    EXPECT_EQ(D->ModelParamValue().toInt(), int(Bits({2, 3, 4})));
    EXPECT_EQ(ReadInt(*D, 17, 17), FFD12); // a new register comes with ФФД 1.2
    EXPECT_EQ(WriteInt(*D, 17, 17, 1), VirtualResult::FFDNotSupported);
    EXPECT_EQ(WriteInt(*D, 17, 17, 5), VirtualResult::FFDNotSupported);
    EXPECT_EQ(WriteInt(*D, 17, 17, FFD105), 0);
    D->SetModelParamNumber(80);
    VirtualBench().AddRegister(MakeVirtualRegister(Kkt1, VirtualModelWithOFD));
    EXPECT_EQ(D->ReadModelParamValue(), VirtualResult::BadParameter); // the described models have none
}

} // namespace
