// The registration procedure and the receipt printing against the virtual register, checked
// by the register's command log, tables, fiscal storage and paper tape.

#include "support/EmulatorTest.h"
#include "support/ErrorOf.h"
#include "support/SampleRegParams.h"

#include "base/Exceptions.h"
#include "device/untDriver.h"
#include "emulator/VirtualRegister.h"
#include "registration/RegProcedure.h"
#include "registration/RegReport.h"

#include <gtest/gtest.h>

namespace {

const QString Kkt = Kkt1;

// The register's own table numbers of logical tables 18, 19 and 24.
struct TModel
{
    QString Key;
    bool Alt;
    int T18;
    int T19;
    int T24;
};

// Functions, not globals: the model names are globals of the emulator library.
TModel WithOFD()
{
    return {VirtualModelWithOFD, false, 14, 15, 23};
}
TModel AltLayout()
{
    return {VirtualModelAltLayout, true, 18, 19, 24};
}
TModel FFD12Model()
{
    return {VirtualModelFFD12, false, 14, 15, 23};
}

class RegProcedure : public TSharedDriverTest
{
protected:
    QStringList Log() const { return VirtualBench().Log(Kkt); }
    int Count(const QString &AEntryStart) const
    {
        const QStringList L = Log();
        return int(std::count_if(L.begin(), L.end(), [&](const QString &E) { return E.startsWith(AEntryStart); }));
    }
};

// The commands the device layer sends for one table access.
QString MapParam(int ALogical)
{
    return QStringLiteral("ReadModelParamValue N=") + QString::number(ALogical == 18 ? 72 : ALogical == 19 ? 73 : 75);
}
QString At(int ATable, int AField)
{
    return QStringLiteral(" T=%1 R=1 F=%2").arg(ATable).arg(AField);
}
QStringList WriteStr(int ALogical, int AReal, int AField, const QString &AValue)
{
    return {MapParam(ALogical), QStringLiteral("WriteTable") + At(AReal, AField) + QStringLiteral(" S=") + AValue};
}
QStringList WriteInt(int ALogical, int AReal, int AField, int AValue)
{
    QStringList L;
    if (ALogical == 18 || ALogical == 19 || ALogical == 24)
        L << MapParam(ALogical);
    L << QStringLiteral("GetFieldStruct") + At(AReal, AField)
      << QStringLiteral("WriteTable") + At(AReal, AField) + QStringLiteral(" I=") + QString::number(AValue);
    return L;
}

// The whole expected command sequence of WriteRegParams(P) on the model M.
QStringList ExpectedWrite(const TModel &M, const TRegParams &P)
{
    QStringList L{QStringLiteral("GetDeviceMetrics")};
    L << WriteInt(18, M.T18, 5, P.TaxSystem) << WriteStr(18, M.T18, 7, P.User) << WriteStr(18, M.T18, 8, P.Cashier)
      << WriteStr(18, M.T18, 9, P.Address) << WriteStr(18, M.T18, 10, P.OFDName) << WriteStr(18, M.T18, 11, P.OFDUrl)
      << WriteStr(18, M.T18, 12, P.OFDINN) << WriteStr(18, M.T18, 13, P.TaxOfficeURL)
      << WriteStr(18, M.T18, 14, P.PayPlace) << WriteStr(18, M.T18, 15, P.SenderEmail);
    if (!M.Alt)
        L << WriteInt(18, M.T18, 16, P.Agent);
    L << WriteStr(19, M.T19, 1, P.OFDServer) << WriteInt(19, M.T19, 2, P.OFDPort)
      << WriteStr(24, M.T24, 1, P.AutomatNumber);
    L << QStringLiteral("GetDeviceMetrics");
    if (M.Alt)
        L << WriteInt(10, 10, 4, P.FFD);
    else
        L << WriteInt(17, 17, 17, P.FFD) << WriteInt(17, 17, 3, 2);
    L << QStringLiteral("FNBeginRegistrationReport");
    if (M.Alt)
        L << QStringLiteral("FNSendTag Tag=1057 Type=0 I=") + QString::number(P.Agent);
    L << QStringLiteral("FNSendTag Tag=1203 Type=7 S=") + P.CashierINN;
    const int Type = P.FirstTime ? 0 : P.NewFN ? 1 : 2;
    L << (Type == 2 ? QStringLiteral("FNBuildReregistrationReport") : QStringLiteral("FNBuildRegistrationReport"))
             + QStringLiteral(" Type=%1 INN=%2 RNM=%3 Tax=%4 Mode=%5 Reason=%6")
                   .arg(Type)
                   .arg(P.INN, P.RNM)
                   .arg(P.TaxSystem)
                   .arg(P.WorkMode)
                   .arg(P.ReasonCode);
    return L;
}

} // namespace

TEST_F(RegProcedure, ThreeKindsOnBothModelGroupsSendExactSequence)
{
    struct TCase
    {
        bool FirstTime;
        bool NewFN;
    };
    for (const TModel &Model : {WithOFD(), AltLayout()})
        for (const TCase Kind : {TCase{true, false}, TCase{false, true}, TCase{false, false}}) {
            SCOPED_TRACE(
                QString(Model.Key + QStringLiteral(" FirstTime=%1 NewFN=%2").arg(Kind.FirstTime).arg(Kind.NewFN))
                    .toStdString());
            UseModel(Model.Key);
            if (!Kind.FirstTime) {
                WriteRegParams(SampleRegParams());
                Driver->Disconnect();
                if (Kind.NewFN)
                    VirtualBench().ReplaceFiscalStorage(Kkt);
                VirtualBench().ClearLog();
            }
            TRegParams P = SampleRegParams();
            P.FirstTime = Kind.FirstTime;
            P.NewFN = Kind.NewFN;
            const TRegParams Before = P;
            WriteRegParams(P);
            EXPECT_EQ(Log(), ExpectedWrite(Model, P));
            const auto Storage = VirtualBench().FiscalStorage(Kkt);
            ASSERT_FALSE(Storage.Documents.isEmpty());
            EXPECT_EQ(Storage.Documents.last().ReportType, Kind.FirstTime ? 0 : Kind.NewFN ? 1 : 2);
            EXPECT_EQ(P.User, Before.User); // the record is not changed
        }
}

TEST_F(RegProcedure, LaterFormatsSendTheirSetsAtTheirPlaces)
{
    struct TCase
    {
        int FFD;
        bool FirstTime;
        bool NewFN;
        uint32_t Reasons;
    };
    const TModel Model = FFD12Model();
    const uint32_t Conditions = (1u << 8) | (1u << 13);
    for (const TCase Case : {TCase{4, true, false, 0}, TCase{4, false, true, 1u}, TCase{4, false, false, 1u << 31},
                             TCase{3, false, false, (1u << 2) | (1u << 21)}}) {
        SCOPED_TRACE(QStringLiteral("ФФД %1 FirstTime=%2 NewFN=%3")
                         .arg(Case.FFD)
                         .arg(Case.FirstTime)
                         .arg(Case.NewFN)
                         .toStdString());
        UseModel(Model.Key);
        TRegParams P = SampleRegParams();
        P.FFD = Case.FFD;
        if (!Case.FirstTime) {
            WriteRegParams(P);
            Driver->Disconnect();
            if (Case.NewFN)
                VirtualBench().ReplaceFiscalStorage(Kkt);
            VirtualBench().ClearLog();
        }
        P.FirstTime = Case.FirstTime;
        P.NewFN = Case.NewFN;
        P.UsageConditions = Conditions;
        P.ChangeReasons = Case.Reasons;
        WriteRegParams(P);

        // The described sequence, with the conditions after the agent kinds (ФФД 1.2) and the
        // reasons after the cashier's ИНН (a re-registration in 1.1 and 1.2).
        QStringList Expected = ExpectedWrite(Model, P);
        if (Case.FFD == 4) {
            const int Agent = int(Expected.indexOf(QStringLiteral("WriteTable") + At(Model.T18, 16) + " I=4"));
            ASSERT_GT(Agent, 0);
            int At17 = Agent + 1;
            for (const QString &E : WriteInt(18, Model.T18, 17, int(Conditions)))
                Expected.insert(At17++, E);
        }
        if (!Case.FirstTime)
            Expected.insert(Expected.indexOf(QStringLiteral("FNSendTag Tag=1203 Type=7 S=") + P.CashierINN) + 1,
                            QStringLiteral("FNSendTag Tag=1205 Type=5 I=") + QString::number(Case.Reasons));
        EXPECT_EQ(Log(), Expected);
        const TVirtualDocument Doc = VirtualBench().FiscalStorage(Kkt).Documents.last();
        EXPECT_EQ(Doc.Tags.contains(1290), Case.FFD == 4);
        EXPECT_EQ(Doc.Tags.value(1205).toLongLong(), qint64(Case.Reasons));
    }
}

TEST_F(RegProcedure, AgentByteOnlyWhereTheModelKeepsIt)
{
    for (const TModel &Model : {WithOFD(), AltLayout()}) {
        SCOPED_TRACE(Model.Key.toStdString());
        UseModel(Model.Key);
        TRegParams P = SampleRegParams();
        P.Agent = 0;
        P.CashierINN.clear();
        WriteRegParams(P);
        EXPECT_EQ(Count(QStringLiteral("FNSendTag")), 0);
        EXPECT_EQ(Count(QStringLiteral("WriteTable") + At(Model.T18, 16)), Model.Alt ? 0 : 1);
        if (!Model.Alt) {
            EXPECT_TRUE(Log().contains(QStringLiteral("WriteTable") + At(Model.T18, 16) + QStringLiteral(" I=0")));
        }
    }
}

TEST_F(RegProcedure, OFDTablesOnlyWhenEnabledAndAutomatOnlyInAutomaticMode)
{
    struct TCase
    {
        bool OFDEnabled;
        uint8_t WorkMode;
        bool Table19;
        bool Table24;
    };
    for (const TCase Case :
         {TCase{false, 0b100, false, false}, TCase{true, 0b011, true, false}, TCase{true, 0b100, true, true}}) {
        SCOPED_TRACE(Case.OFDEnabled * 10 + Case.WorkMode);
        UseModel(WithOFD().Key);
        // The register needs an automat number in automatic mode: here it has one already.
        VirtualBench().SetTableValue(Kkt, WithOFD().T24, 1, 1, QStringLiteral("A1"));
        TRegParams P = SampleRegParams();
        P.OFDEnabled = Case.OFDEnabled;
        P.WorkMode = Case.WorkMode;
        WriteRegParams(P);
        EXPECT_EQ(Count(QStringLiteral("WriteTable T=15 ")), Case.Table19 ? 2 : 0);
        EXPECT_EQ(Count(QStringLiteral("WriteTable T=23 ")), Case.Table24 ? 1 : 0);
        EXPECT_EQ(Count(MapParam(24)), Case.Table24 ? 1 : 0);
    }
}

TEST_F(RegProcedure, ModelWithoutTheNewFieldsRegistersWhenTheyAreEmpty)
{
    UseModel(VirtualModelNoOFD);
    TRegParams P = SampleRegParams();
    P.OFDEnabled = false;
    P.WorkMode = 0; // no automat table, so no automatic mode
    P.FFD = 1;
    P.PayPlace.clear();
    P.SenderEmail.clear();
    P.Agent = 0;
    P.CashierINN.clear();
    WriteRegParams(P);
    EXPECT_EQ(VirtualBench().FiscalStorage(Kkt).State, TFNState::Registered);

    // A value the model has no field for is not dropped silently.
    UseModel(VirtualModelNoOFD);
    P.PayPlace = QStringLiteral("Зал");
    EXPECT_TRUE(ErrorOf([&] { WriteRegParams(P); }).startsWith(QStringLiteral("Ошибка 93, ")));
    EXPECT_EQ(VirtualBench().FiscalStorage(Kkt).State, TFNState::NotRegistered);
    EXPECT_EQ(Count(QStringLiteral("FNBeginRegistrationReport")), 0);
}

TEST_F(RegProcedure, FailureWritingTable19StartsNoReport)
{
    UseModel(WithOFD().Key);
    TVirtualFault Fault;
    Fault.Method = QStringLiteral("WriteTable");
    Fault.Table = WithOFD().T19;
    Fault.Field = 1;
    Fault.Code = VirtualResult::BadValue;
    VirtualBench().InjectFault(Fault);
    const QString Error = ErrorOf([] { WriteRegParams(SampleRegParams()); });
    EXPECT_EQ(Error, QStringLiteral("Ошибка 96, ") + VirtualCodeDescription(VirtualResult::BadValue));
    EXPECT_EQ(Log().last(), QStringLiteral("WriteTable T=15 R=1 F=1 S=k.ofd.example.ru"));
    EXPECT_EQ(Count(QStringLiteral("FN")), 0);
    EXPECT_EQ(VirtualBench().TableValue(Kkt, WithOFD().T18, 1, 7).toString(), SampleRegParams().User);
    EXPECT_EQ(VirtualBench().TableValue(Kkt, WithOFD().T18, 1, 15).toString(), SampleRegParams().SenderEmail);
}

TEST_F(RegProcedure, FailureInsideReportCancelsOnceAndKeepsItsMessage)
{
    struct TCase
    {
        const char *Method;
        bool FirstTime;
    };
    for (const TCase Case : {TCase{"FNBuildReregistrationReport", false}, TCase{"FNBuildRegistrationReport", true},
                             TCase{"FNSendTag", true}, TCase{"FNBeginRegistrationReport", true}}) {
        SCOPED_TRACE(Case.Method);
        UseModel(AltLayout().Key);
        if (!Case.FirstTime) {
            WriteRegParams(SampleRegParams());
            Driver->Disconnect();
            VirtualBench().ClearLog();
        }
        const QString Description = QStringLiteral("Отказ ФН для проверки");
        VirtualBench().InjectFault(QString::fromLatin1(Case.Method), VirtualResult::FNWrongState, true, Description);
        // The cancel itself fails too: that is not reported.
        VirtualBench().InjectFault(QStringLiteral("FNCancelDocument"), VirtualResult::FNNoDocument);
        TRegParams P = SampleRegParams();
        P.FirstTime = Case.FirstTime;
        const QString Error = ErrorOf([&] { WriteRegParams(P); });
        EXPECT_EQ(Error, QStringLiteral("Ошибка 2, ") + Description);
        EXPECT_EQ(Count(QStringLiteral("FNCancelDocument")), 1);
        EXPECT_EQ(Log().last(), QStringLiteral("FNCancelDocument"));
        EXPECT_TRUE(Log()[Log().size() - 2].startsWith(QString::fromLatin1(Case.Method)));
    }
}

TEST_F(RegProcedure, ReadRegistrationResultFillsRecordFromStorage)
{
    for (const bool FirstTime : {true, false}) {
        SCOPED_TRACE(FirstTime);
        UseModel(WithOFD().Key);
        TRegParams P = SampleRegParams();
        if (!FirstTime) {
            WriteRegParams(P);
            Driver->Disconnect();
        }
        P.FirstTime = FirstTime;
        P.NewFN = !FirstTime;
        if (!FirstTime)
            VirtualBench().ReplaceFiscalStorage(Kkt);
        WriteRegParams(P);
        Driver->Disconnect();
        VirtualBench().SetTableValue(Kkt, WithOFD().T18, 1, 8, QStringLiteral("  Петрова \t"));
        VirtualBench().ClearLog();

        TRegParams R = P;
        R.INN.clear();
        R.TaxSystem = 0;
        R.PayPlace = QStringLiteral("оставить");
        ReadRegistrationResult(R);

        const auto Storage = VirtualBench().FiscalStorage(Kkt);
        const TVirtualDocument &Doc = Storage.Documents.last();
        EXPECT_EQ(R.FNSerial, Storage.Serial);
        EXPECT_EQ(R.DateTime, Doc.DateTime);
        EXPECT_EQ(R.DocNumber, Doc.Number);
        EXPECT_EQ(R.FiscalSign, Doc.FiscalSign);
        EXPECT_EQ(R.INN, P.INN);
        EXPECT_EQ(R.RNM, P.RNM);
        EXPECT_EQ(R.TaxSystem, P.TaxSystem);
        EXPECT_EQ(R.WorkMode, P.WorkMode);
        EXPECT_EQ(R.ReasonCode, P.ReasonCode);
        EXPECT_EQ(R.KKTSerial, QStringLiteral("0012345678"));
        EXPECT_EQ(R.Cashier, QStringLiteral("Петрова"));
        EXPECT_EQ(R.User, P.User);
        EXPECT_EQ(R.OFDUrl, P.OFDUrl);
        EXPECT_EQ(R.VersionKKT, QStringLiteral("001"));
        EXPECT_EQ(R.DocType, FirstTime ? 1 : 2);
        EXPECT_EQ(R.PayPlace, QStringLiteral("оставить"));

        QStringList Expected{QStringLiteral("WaitForPrinting"), QStringLiteral("FNGetSerial"),
                             QStringLiteral("FNGetFiscalizationResult")};
        for (const int Field : {1, 8, 7, 9, 10, 11, 12})
            Expected << MapParam(18) << QStringLiteral("ReadTable") + At(WithOFD().T18, Field);
        EXPECT_EQ(Log(), Expected);
    }
}

TEST_F(RegProcedure, ReadRegistrationResultStopsAtFirstFailure)
{
    UseModel(WithOFD().Key);
    WriteRegParams(SampleRegParams());
    Driver->Disconnect();
    VirtualBench().InjectFault(QStringLiteral("FNGetFiscalizationResult"), VirtualResult::FNNoData);
    TRegParams R;
    R.INN = QStringLiteral("прежний");
    EXPECT_EQ(ErrorOf([&] { ReadRegistrationResult(R); }).left(9), QStringLiteral("Ошибка 8,"));
    EXPECT_EQ(R.FNSerial, VirtualBench().FiscalStorage(Kkt).Serial);
    EXPECT_EQ(R.INN, QStringLiteral("прежний"));
}
