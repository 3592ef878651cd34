// The bench file: loading, refusing bad files, saving back, start-up.

#include "support/EmulatorTest.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

class TBenchFile : public TEmulatorTest
{
protected:
    QTemporaryDir Dir;

    QString Write(const QString &AName, const QByteArray &AText)
    {
        const QString Name = Dir.filePath(AName);
        QFile File(Name);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(AText);
        return Name;
    }
    static QJsonArray RegistersOf(const QByteArray &AJson)
    {
        return QJsonDocument::fromJson(AJson).object().value(QStringLiteral("registers")).toArray();
    }
};

const QByteArray SmallBench = R"json({
  "save": true,
  "timeScale": 0.001,
  "driver": {"version": "4.14.0.1", "comNumber": 5, "baudRate": 2400},
  "registers": [
    {"id": "old", "model": "Касса-5", "serial": "0001234567", "com": 5, "baudRate": 2400,
     "tables": {"18.1.7": "ИП Петров"},
     "fn": {"state": "registered", "unsent": 2,
            "documents": [{"number": 1, "kind": "registration", "dateTime": "2018-03-05T14:07:00",
                           "fiscalSign": "1234567890", "inn": "7727563778", "rnm": "0000000001013236",
                           "taxType": 1}]}}
  ],
  "ports": [{"com": 1, "name": "USB Serial Port (COM1)"}, {"com": 5}]
})json";

TEST_F(TBenchFile, LoadsAFile)
{
    QString Error;
    ASSERT_TRUE(VirtualBench().LoadJson(SmallBench, QStringLiteral("small.json"), &Error)) << Error.toStdString();
    EXPECT_EQ(VirtualBench().RegisterIds(), QStringList{QStringLiteral("old")});
    EXPECT_EQ(VirtualBench().PortFriendlyNames(),
              QStringList({QStringLiteral("USB Serial Port (COM1)"), QStringLiteral("Виртуальный порт ККТ (COM5)")}));
    EXPECT_TRUE(VirtualBench().SaveRequested());
    EXPECT_DOUBLE_EQ(VirtualBench().TimeScale(), 0.001);

    auto D = NewDriver();
    D->SetPassword(AdminPassword);
    EXPECT_EQ(D->DriverMinorVersion(), 14);
    EXPECT_EQ(D->ComNumber(), 5);
    EXPECT_EQ(D->BaudRate(), 0);
    ASSERT_EQ(D->FNGetFiscalizationResult(), 0);
    EXPECT_EQ(D->FiscalSignAsString(), QStringLiteral("1234567890"));
    EXPECT_EQ(QDateTime(D->Date(), D->Time()), QDateTime(QDate(2018, 3, 5), QTime(14, 7)));
    D->SetTableNumber(18);
    D->SetRowNumber(1);
    D->SetFieldNumber(7);
    ASSERT_EQ(D->ReadTable(), 0);
    EXPECT_EQ(D->ValueOfFieldString(), QStringLiteral("ИП Петров"));
    ASSERT_EQ(D->FNGetInfoExchangeStatus(), 0);
    EXPECT_EQ(D->MessageCount(), 2);
}

TEST_F(TBenchFile, BadFilesAreRefusedWithTheirProblemAndChangeNothing)
{
    const struct
    {
        QByteArray Text;
        const char *Problem;
    } Cases[] = {
        {"{\n  \"registers\": [\n    {\"id\": \"a\" \"model\": \"Касса-5\"}\n  ]\n}",
         "строка 3, позиция 17: нет запятой между параметрами"},
        {"[]", "ожидался объект JSON"},
        {R"({"registrs": []})", "параметр \"registrs\": неизвестный параметр"},
        {R"({"registers": [{"id": "a", "model": "Касса-1"}]})", "неизвестная модель \"Касса-1\""},
        {R"({"registers": [{"model": "Касса-5"}]})", "параметр \"registers[0].id\": параметр обязателен"},
        {R"({"registers": [{"id": "a", "model": "Касса-5"}, {"id": "a", "model": "Касса-5"}]})",
         "регистр \"a\" уже описан"},
        {R"({"registers": [{"id": "a", "model": "Касса-100Ф", "tables": {"14.1.7": 5}}]})",
         "параметр \"registers[0].tables.14.1.7\": поле строковое"},
        {R"({"registers": [{"id": "a", "model": "Касса-100Ф", "tables": {"14.1.99": "x"}}]})",
         "в таблице 14 нет поля 99"},
        {R"({"registers": [{"id": "a", "model": "Касса-100Ф", "tables": {"18.1.7": "x"}}]})",
         "нет таблицы 18"},
        {R"({"registers": [{"id": "a", "model": "Касса-100Ф", "tables": {"16.1.3": 300}}]})",
         "число 300 вне допустимых пределов 0..255"},
        {R"({"registers": [{"id": "a", "model": "Касса-5", "baudRate": 1000}]})", "скорость 1000 не поддерживается"},
        {R"({"registers": [{"id": "a", "model": "Касса-5", "fn": {"state": "open"}}]})",
         "неизвестное состояние ФН \"open\""},
        {R"({"ports": [{"com": 3, "register": "b"}]})", "нет регистра \"b\""},
        {R"({"ports": [{"com": 3}, {"com": 3}]})", "порт COM3 уже описан"},
        {R"({"registers": [{"id": "a", "model": "Касса-5", "com": 3}], "ports": [{"com": 4, "register": "a"}]})",
         "регистр \"a\" уже подключен к порту COM3"},
        {R"({"registers": [{"id": "a", "model": "Касса-5", "com": 3}, {"id": "b", "model": "Касса-5", "com": 3}]})",
         "порт COM3 уже занят"},
        {R"({"timeScale": 0})", "ожидалось положительное число"},
        {R"({"registers": [{"id": "a", "model": "Касса-5", "fn": {"validUntil": "05.03.2021"}}]})",
         "параметр \"registers[0].fn.validUntil\": ожидалась дата вида 2018-03-05"},
        {R"({"registers": [{"id": "a", "model": "Касса-5", "fn": {"urgentReplacement": 1}}]})",
         "ожидалось true или false"},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Problem);
        QString Error;
        EXPECT_FALSE(VirtualBench().LoadJson(C.Text, QStringLiteral("/tmp/bad.json"), &Error));
        EXPECT_TRUE(Error.startsWith(QStringLiteral("Ошибка в файле стенда \"/tmp/bad.json\": "))) << Error.toStdString();
        EXPECT_TRUE(Error.contains(QString::fromUtf8(C.Problem))) << Error.toStdString();
        EXPECT_EQ(VirtualBench().RegisterIds(), QStringList({Kkt1, Kkt2}));
        EXPECT_EQ(VirtualBench().Ports().size(), 2);
    }
    QString Error;
    EXPECT_FALSE(VirtualBench().LoadFile(Dir.filePath(QStringLiteral("none.json")), &Error));
    EXPECT_EQ(Error, QStringLiteral("Ошибка в файле стенда \"") + Dir.filePath(QStringLiteral("none.json"))
                         + QStringLiteral("\": файл не найден"));
}

TEST_F(TBenchFile, SavedAndLoadedBackToTheSameState)
{
    // A registered register with settings, documents and a printed tape.
    auto D = SerialDriver();
    ASSERT_EQ(WriteStr(*D, 14, 7, QStringLiteral("ООО \"Ромашка\"")), 0);
    ASSERT_EQ(WriteInt(*D, 16, 1, 1), 0);
    ASSERT_EQ(WriteInt(*D, 16, 3, 10), 0);
    D->SetSerialNumber(QStringLiteral("0012345678"));
    ASSERT_EQ(D->SetSerialNumber(), 0);
    VirtualBench().RestartRegister(Kkt1, true); // the serial number takes effect
    const QString RNM = ReadyToRegister(Kkt1, QStringLiteral("7727563778"));
    ASSERT_EQ(WriteStr(*D, 14, 7, QStringLiteral("ООО \"Ромашка\"")), 0);
    D->SetReportTypeInt(0);
    D->SetINN(QStringLiteral("7727563778"));
    D->SetKKTRegistrationNumber(RNM);
    D->SetTaxType(1);
    ASSERT_EQ(D->FNBeginRegistrationReport(), 0);
    D->SetTagNumber(1057);
    D->SetTagType(0);
    D->SetTagValueInt(3);
    ASSERT_EQ(D->FNSendTag(), 0);
    ASSERT_EQ(D->FNBuildRegistrationReport(), 0);
    D->SetStringForPrinting(QStringLiteral("Строка чека"));
    ASSERT_EQ(D->PrintString(), 0);
    D.reset();
    // Its clock two hours behind the bench's; the other's TCP session and the empty port held by
    // another program.
    VirtualBench().EditRegister(Kkt1, [](TVirtualRegister &R) { R.ClockOffset = -7200 * 1000; });
    VirtualBench().EditRegister(Kkt2, [](TVirtualRegister &R) { R.TcpHeld = true; });
    VirtualBench().SetPortHeld(4, true);

    // Let the DHCP of the other register finish, so that both states are settled.
    VirtualBench().AdvanceTime(10000);
    const QString Name = Dir.filePath(QStringLiteral("bench.json"));
    QString Error;
    ASSERT_TRUE(VirtualBench().SaveFile(Name, &Error)) << Error.toStdString();
    const QByteArray Saved = VirtualBench().SaveJson();
    const TVirtualRegister Before = VirtualBench().Register(Kkt1);

    VirtualBench().Clear();
    ASSERT_TRUE(VirtualBench().LoadFile(Name, &Error)) << Error.toStdString();
    VirtualBench().AdvanceTime(10000);
    const TVirtualRegister After = VirtualBench().Register(Kkt1);
    EXPECT_EQ(After.Serial, Before.Serial);
    EXPECT_EQ(After.Tape, Before.Tape);
    EXPECT_EQ(After.FN.State, TFNState::Registered);
    EXPECT_EQ(After.FN.Documents.size(), 1);
    EXPECT_EQ(After.FN.Documents[0].FiscalSign, Before.FN.Documents[0].FiscalSign);
    EXPECT_EQ(After.FN.Documents[0].DateTime, Before.FN.Documents[0].DateTime);
    EXPECT_EQ(After.FN.Documents[0].Tags.value(1057).toInt(), 3);
    EXPECT_EQ(After.Value(14, 1, 7).toString(), QStringLiteral("ООО \"Ромашка\""));
    EXPECT_EQ(After.FN.ValidUntil, Before.FN.ValidUntil);
    EXPECT_EQ(After.FN.FirstUnsent, Before.FN.FirstUnsent); // the registration report
    EXPECT_EQ(After.FN.FirstUnsent, Before.FN.Documents[0].DateTime);
    EXPECT_EQ(After.ClockOffset, -7200 * 1000);
    EXPECT_TRUE(VirtualBench().Register(Kkt2).TcpHeld);
    EXPECT_FALSE(After.TcpHeld);
    ASSERT_EQ(VirtualBench().Ports().size(), 2);
    EXPECT_FALSE(VirtualBench().Ports()[0].Held);
    EXPECT_TRUE(VirtualBench().Ports()[1].Held);
    // Passwords set while the program runs do not go into the file.
    NewDriver()->SetSysAdminPassword(4321);
    EXPECT_EQ(QJsonDocument::fromJson(VirtualBench().SaveJson())["driver"]["sysAdminPassword"].toInt(), 30);
    EXPECT_EQ(QJsonDocument(RegistersOf(VirtualBench().SaveJson())).toJson().toStdString(),
              QJsonDocument(RegistersOf(Saved)).toJson().toStdString());

    // A write that cannot be done leaves the file as it was.
    EXPECT_FALSE(VirtualBench().SaveFile(Dir.filePath(QStringLiteral("no/such/dir/bench.json")), &Error));
    EXPECT_TRUE(Error.startsWith(QStringLiteral("Не удается сохранить файл стенда"))) << Error.toStdString();
}

TEST_F(TBenchFile, TheStoragesLife)
{
    const QByteArray Json = R"json({"clock": "2018-03-05T14:07:00", "registers": [
      {"id": "a", "model": "Касса-5", "com": 3,
       "fn": {"state": "registered", "unsent": 1, "lastDocument": 2, "validUntil": "2018-03-20",
              "memoryNearlyFull": true,
              "documents": [{"number": 1, "kind": "registration", "dateTime": "2018-01-05T10:00:00"},
                            {"number": 2, "kind": "reregistration", "dateTime": "2018-02-20T09:30:00"}]}},
      {"id": "b", "model": "Касса-5", "fn": {"unsent": 3, "firstUnsent": "2018-01-01T08:00:00",
                                           "urgentReplacement": true}}]})json";
    QString Error;
    ASSERT_TRUE(VirtualBench().LoadJson(Json, QStringLiteral("life.json"), &Error)) << Error.toStdString();
    const TVirtualFiscalStorage A = VirtualBench().FiscalStorage(QStringLiteral("a"));
    EXPECT_EQ(A.ValidUntil, QDate(2018, 3, 20));
    EXPECT_EQ(A.FirstUnsent, QDateTime(QDate(2018, 2, 20), QTime(9, 30))); // the one unsent document
    const QDateTime Clock(QDate(2018, 3, 5), QTime(14, 7));
    EXPECT_EQ(VirtualFNWarningFlags(A, Clock), FNWarning::ValidityEnding | FNWarning::MemoryNearlyFull);
    const TVirtualFiscalStorage B = VirtualBench().FiscalStorage(QStringLiteral("b"));
    EXPECT_EQ(B.FirstUnsent, QDateTime(QDate(2018, 1, 1), QTime(8, 0)));
    EXPECT_EQ(VirtualFNWarningFlags(B, Clock), FNWarning::UrgentReplacement | FNWarning::UnsentLimit);
    const QJsonObject Saved = RegistersOf(VirtualBench().SaveJson())[1].toObject()["fn"].toObject();
    EXPECT_EQ(Saved["firstUnsent"].toString(), QStringLiteral("2018-01-01T08:00:00"));
    EXPECT_TRUE(Saved["urgentReplacement"].toBool());
    EXPECT_FALSE(Saved["memoryNearlyFull"].toBool());
}

TEST_F(TBenchFile, StartUpAndSavingAtTheEnd)
{
    QString Error;
    const QString Bad = Write(QStringLiteral("bad.json"), "{");
    EXPECT_FALSE(StartVirtualRegister(Bad, &Error));
    EXPECT_TRUE(Error.contains(Bad)) << Error.toStdString();

    const QString Good = Write(QStringLiteral("good.json"), SmallBench);
    ASSERT_TRUE(StartVirtualRegister(Good, &Error))
        << Error.toStdString();
    EXPECT_EQ(VirtualBench().FileName(), Good);
    auto D = SerialDriver(5, 0);
    D->SetStringForPrinting(QStringLiteral("Напечатано сегодня"));
    ASSERT_EQ(D->PrintString(), 0);
    ASSERT_TRUE(SaveVirtualRegister(&Error)) << Error.toStdString();
    ASSERT_TRUE(VirtualBench().LoadFile(Good, &Error));
    EXPECT_EQ(VirtualBench().Tape(QStringLiteral("old")), QStringList{QStringLiteral("Напечатано сегодня")});

    // A bench without "save" is not written back; the default bench has no file.
    const QString NoSave = Write(QStringLiteral("nosave.json"), R"({"registers": []})");
    ASSERT_TRUE(StartVirtualRegister(NoSave, &Error));
    VirtualBench().AddRegister(MakeVirtualRegister(QStringLiteral("x"), VirtualModelNoOFD));
    ASSERT_TRUE(SaveVirtualRegister(&Error));
    QFile File(NoSave);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    EXPECT_EQ(File.readAll(), QByteArray(R"({"registers": []})"));
    ASSERT_TRUE(StartVirtualRegister(QString(), &Error));
    EXPECT_EQ(VirtualBench().RegisterIds(), QStringList({Kkt1, Kkt2}));
    EXPECT_TRUE(SaveVirtualRegister(&Error));
}

} // namespace
