// The bench file: loading, refusing bad files, saving back, start-up.

#include "support/EmulatorTest.h"
#include "support/FileData.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <functional>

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
        {R"({"registers": [{"id": "a", "model": "Касса-100Ф", "tables": {"18.1.7": "x"}}]})", "нет таблицы 18"},
        {R"({"registers": [{"id": "a", "model": "Касса-100Ф", "tables": {"16.1.3": 300}}]})",
         "число 300 вне допустимых пределов 0..255"},
        // Fields whose value the register computes: a value for them would never be read.
        {R"({"registers": [{"id": "a", "model": "Касса-100Ф", "tables": {"14.1.1": "0012345678"}}]})",
         "параметр \"registers[0].tables.14.1.1\": значение поля вычисляет сам регистр (заводской номер ККТ "
         "задается параметром \"serial\")"},
        {R"({"registers": [{"id": "a", "model": "Касса-100Ф", "tables": {"16.1.2": 10}}]})",
         "значение поля вычисляет сам регистр"},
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
        // Numbers the simulated clock or an integer cannot hold.
        {R"({"timeScale": 1e-300})", "параметр \"timeScale\": число 1e-300 вне допустимых пределов 0.000001..1000"},
        {R"({"timeScale": 1e300})", "число 1e+300 вне допустимых пределов 0.000001..1000"},
        {R"({"registers": [{"id": "a", "model": "Касса-5", "uModel": 9223372036854775808}]})",
         "параметр \"registers[0].uModel\": число 9.223372036854776e+18 вне допустимых пределов 0..255"},
        {R"({"registers": [{"id": "a", "model": "Касса-5", "fn": {"shift": -1e30}}]})",
         "число -1e+30 вне допустимых пределов 0..99999"},
        {R"({"registers": [{"id": "a", "model": "Касса-5", "fn": {"documents": [{"number": 1e19, )"
         R"("kind": "registration", "dateTime": "2018-03-05T14:07:00"}]}}]})",
         "вне допустимых пределов 1..99999999"},
        {R"({"registers": [{"id": "a", "model": "Касса-5", "tables": {"18.1.7": 5.5}}]})", "поле строковое"},
        {R"({"registers": [{"id": "a", "model": "Касса-100Ф", "tables": {"16.1.3": 2.5}}]})", "ожидалось целое число"},
        // A string with a zero character in it is quoted whole, the zero made visible.
        {"{\"registers\": [{\"id\": \"a\", \"model\": \"Касса\\u0000-1\"}]}",
         "неизвестная модель \"Касса\\u0000-1\" (известны: "},
        {"{\"registers\": [{\"id\": \"a\\nb\", \"model\": \"Касса-5\"}, {\"id\": \"a\\nb\", \"model\": \"Касса-5\"}]}",
         "регистр \"a\\u000ab\" уже описан"},
        // Other encodings are named.
        {QByteArray("\xFF\xFE{\0}\0", 6), "файл в кодировке UTF-16, а нужна UTF-8"},
        {QByteArray("\xFE\xFF\0{\0}", 6), "файл в кодировке UTF-16, а нужна UTF-8"},
        {QByteArray("{\0\"\0", 4), "файл в кодировке UTF-16, а нужна UTF-8"},
        {QByteArray("\xFF\xFE\0\0{\0\0\0", 8), "файл в кодировке UTF-32, а нужна UTF-8"},
        {R"({"registers": [{"id": "a", "model": "Касса-5", "fn": {"validUntil": "05.03.2021"}}]})",
         "параметр \"registers[0].fn.validUntil\": ожидалась дата вида 2018-03-05"},
        {R"({"registers": [{"id": "a", "model": "Касса-5", "fn": {"urgentReplacement": 1}}]})",
         "ожидалось true или false"},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Problem);
        QString Error;
        EXPECT_FALSE(VirtualBench().LoadJson(C.Text, QStringLiteral("/tmp/bad.json"), &Error));
        EXPECT_TRUE(Error.startsWith(QStringLiteral("Ошибка в файле стенда \"/tmp/bad.json\": ")))
            << Error.toStdString();
        EXPECT_TRUE(Error.contains(QString::fromUtf8(C.Problem))) << Error.toStdString();
        EXPECT_FALSE(Error.contains(QChar(0))) << Error.toStdString();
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

// Every value of a file that sets every key is written back under its key, unchanged: the
// writer writes all that the reader reads. (A register's "com" is the reader's shortcut for a
// port; it comes back among the ports.)
TEST_F(TBenchFile, EveryKeyReadIsWrittenBackUnchanged)
{
    const QByteArray Json = R"json({
  "save": true, "timeScale": 0.001, "clock": "2018-03-05T14:07:00",
  "driver": {"installed": true, "version": "4.13.0.594", "connectionType": 6, "comNumber": 5,
             "baudRate": 9600, "timeout": 150, "computerName": "127.0.0.2", "tcpPort": 7790,
             "tcpConnectionTimeout": 900, "password": 7, "sysAdminPassword": 31},
  "ports": [{"com": 3, "name": "Порт стенда", "register": "a", "held": true}],
  "registers": [
    {"id": "a", "model": "Касса-100Ф", "uModel": 46, "description": "Касса-100Ф в зале",
     "serial": "0012345678", "softDate": "2018-02-21", "softVersion": "3.1.5", "adminPassword": 31,
     "powered": false, "baudRate": 9600, "tcpAddress": "127.0.0.1", "tcpPort": 7791, "paperOut": true,
     "clockOffset": 60, "tcpHeld": true, "fonts": [{"printWidth": 500, "charWidth": 10}],
     "tables": {"14.1.7": "ООО Ромашка", "16.1.1": 1, "21.1.4": 7792},
     "fn": {"serial": "9999078900000002", "version": "fn v 1.1.0.3", "state": "registered",
            "lastDocument": 2, "shift": 3, "shiftOpen": true, "unsent": 1,
            "validUntil": "2021-03-05", "firstUnsent": "2018-03-05T14:00:00",
            "urgentReplacement": true, "memoryNearlyFull": true,
            "documents": [{"number": 2, "kind": "registration", "dateTime": "2018-03-05T14:00:00",
                           "fiscalSign": "1234567890", "reportType": 1, "inn": "7727563778",
                           "rnm": "0000000001013236", "taxType": 1, "workMode": 4, "reasonCode": 3,
                           "tags": {"1057": 3, "1203": "500100732259"}}]},
     "network": {"dhcpAddress": "192.168.1.11", "dhcpDelayMs": 3001, "connected": false,
                 "ofdReachable": false, "ofdSendDelayMs": 60001},
     "tape": ["Строка чека"]}
  ]
})json";
    QString Error;
    ASSERT_TRUE(VirtualBench().LoadJson(Json, QStringLiteral("full.json"), &Error)) << Error.toStdString();

    // Leaves by path ("/" between keys: table keys have dots).
    std::function<void(const QJsonValue &, const QString &, QMap<QString, QJsonValue> &)> Leaves =
        [&](const QJsonValue &AValue, const QString &APath, QMap<QString, QJsonValue> &ALeaves) {
            if (AValue.isObject()) {
                const QJsonObject O = AValue.toObject();
                for (auto It = O.begin(); It != O.end(); ++It)
                    Leaves(It.value(), APath + u'/' + It.key(), ALeaves);
            } else if (AValue.isArray()) {
                const QJsonArray A = AValue.toArray();
                for (qsizetype I = 0; I < A.size(); ++I)
                    Leaves(A[I], APath + QStringLiteral("[%1]").arg(I), ALeaves);
            } else {
                ALeaves.insert(APath, AValue);
            }
        };
    QMap<QString, QJsonValue> Given, Written;
    Leaves(QJsonDocument::fromJson(Json).object(), QString(), Given);
    Leaves(QJsonDocument::fromJson(VirtualBench().SaveJson()).object(), QString(), Written);
    ASSERT_FALSE(Given.isEmpty());
    for (auto It = Given.cbegin(); It != Given.cend(); ++It) {
        if (!Written.contains(It.key())) {
            ADD_FAILURE() << "not written: " << It.key().toStdString();
            continue;
        }
        if (It.key() != QStringLiteral("/clock")) { // the registers' clock has run on meanwhile
            EXPECT_EQ(Written.value(It.key()), It.value()) << It.key().toStdString();
        }
    }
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
    ASSERT_TRUE(StartVirtualRegister(Good, &Error)) << Error.toStdString();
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

// Only a regular file of a sensible size is read: a device, a FIFO or a folder is refused at
// once with the usual message naming the file, and the bench stays as it was.
TEST_F(TBenchFile, OnlyRegularFilesOfSensibleSizeAreRead)
{
    const QString Fifo = Dir.filePath(QStringLiteral("fifo.json"));
    ASSERT_EQ(mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
    const QString Large = Dir.filePath(QStringLiteral("large.json"));
    {
        QFile File(Large);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        ASSERT_TRUE(File.resize(64 * 1024 * 1024 + 1)); // sparse: takes no room on the disk
    }
    const QString Limit = Write(QStringLiteral("limit.json"), QByteArray("{}") + QByteArray(64 * 1024 * 1024 - 2, ' '));
    const QString Link = Dir.filePath(QStringLiteral("link.json"));
    ASSERT_TRUE(QFile::link(Write(QStringLiteral("target.json"), SmallBench), Link));
    const struct
    {
        QString File;
        const char *Problem; // nullptr: read
    } Cases[] = {
        {QStringLiteral("/dev/zero"), "это не обычный файл (устройство, канал или сокет)"},
        {QStringLiteral("/dev/null"), "это не обычный файл (устройство, канал или сокет)"},
        {Fifo, "это не обычный файл (устройство, канал или сокет)"},
        {Dir.path(), "это папка, а не файл"},
        {Large, "файл больше 64 МБ"},
        {Dir.filePath(QStringLiteral("none.json")), "файл не найден"},
        {Limit, nullptr},
        {Link, nullptr},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.File.toStdString());
        VirtualBench().ResetForTest();
        QString Error;
        const bool Loaded = VirtualBench().LoadFile(C.File, &Error);
        if (!C.Problem) {
            EXPECT_TRUE(Loaded) << Error.toStdString();
            continue;
        }
        EXPECT_FALSE(Loaded);
        EXPECT_EQ(Error, QStringLiteral("Ошибка в файле стенда \"") + C.File + QStringLiteral("\": ")
                             + QString::fromUtf8(C.Problem));
        EXPECT_EQ(VirtualBench().RegisterIds(), QStringList({Kkt1, Kkt2}));
    }
}

// A save that the disk cannot take (a file size limit stands in for a full disk) says why,
// keeps the old file whole and leaves nothing beside it; the program ends with that message.
TEST_F(TBenchFile, FailedSaveSaysWhyAndKeepsTheOldFile)
{
    const QString Name = Write(QStringLiteral("bench.json"), SmallBench);
    QString Error;
    ASSERT_TRUE(StartVirtualRegister(Name, &Error)) << Error.toStdString();
    ASSERT_GT(VirtualBench().SaveJson().size(), 1000);

    bool SavedOk = true;
    {
        const TFileSizeLimit Limit(1000);
        ASSERT_TRUE(Limit.IsSet());
        SavedOk = SaveVirtualRegister(&Error);
    }

    EXPECT_FALSE(SavedOk);
    EXPECT_TRUE(Error.startsWith(QStringLiteral("Не удается сохранить файл стенда \"") + Name + QStringLiteral("\": ")))
        << Error.toStdString();
    // The system's own words say why.
    EXPECT_TRUE(Error.contains(QStringLiteral("(File too large)"))) << Error.toStdString();
    QFile File(Name);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    EXPECT_EQ(File.readAll(), SmallBench);
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("bench.json")});
    EXPECT_TRUE(SaveVirtualRegister(&Error)) << Error.toStdString();
}

// Many registers load in linear time: duplicates are found by hash, not by comparing with
// every earlier register (which took minutes for a hundred thousand).
TEST_F(TBenchFile, AHundredThousandRegistersLoadInSeconds)
{
    const auto Bench = [](int ACount, bool ADuplicateAtTheEnd) -> QByteArray {
        QByteArray Json = "{\"registers\": [";
        for (int I = 0; I < ACount; ++I) {
            const int Id = ADuplicateAtTheEnd && I == ACount - 1 ? 0 : I;
            Json += "{\"id\": \"r" + QByteArray::number(Id) + "\", \"model\": \"Касса-5\", \"tcpAddress\": \"10."
                    + QByteArray::number(Id / 65536 % 256) + '.' + QByteArray::number(Id / 256 % 256) + '.'
                    + QByteArray::number(Id % 256) + "\", \"tcpPort\": 7778}";
            Json += I + 1 < ACount ? "," : "";
        }
        return Json + "], \"ports\": [{\"com\": 1, \"register\": \"r1\"}, {\"com\": 2}]}";
    };
    // The last register repeats the first one's id: found, and nothing kept of the file.
    QString Error;
    EXPECT_FALSE(VirtualBench().LoadJson(Bench(100000, true), QStringLiteral("many.json"), &Error));
    EXPECT_TRUE(Error.contains(QStringLiteral("параметр \"registers[99999].id\": регистр \"r0\" уже описан")))
        << Error.toStdString();

    QElapsedTimer Timer;
    Timer.start();
    ASSERT_TRUE(VirtualBench().LoadJson(Bench(100000, false), QStringLiteral("many.json"), &Error))
        << Error.toStdString();
    const qint64 Elapsed = Timer.elapsed();
    EXPECT_EQ(VirtualBench().RegisterIds().size(), 100000);
    EXPECT_EQ(VirtualBench().Ports().size(), 2);
    // Generous for a loaded machine and the sanitizer builds; comparing each register with every
    // earlier one takes many minutes here.
    EXPECT_LT(Elapsed, 100000) << Elapsed << " ms";
    RecordProperty("LoadMs", int(Elapsed));
}

// The WiFi password typed in the wizard reaches the register but not the saved bench file, as
// it never reaches the command log; a UTF-8 byte-order mark in front of the file is accepted.
TEST_F(TBenchFile, SavedFileKeepsTheWiFiPasswordOut)
{
    auto D = SerialDriver();
    ASSERT_EQ(WriteStr(*D, 21, 7, QStringLiteral("МояСеть")), 0);
    ASSERT_EQ(WriteStr(*D, 21, 8, QStringLiteral("секрет-12345")), 0);
    D.reset();
    EXPECT_EQ(VirtualBench().Register(Kkt1).Value(21, 1, 8).toString(), QStringLiteral("секрет-12345"));
    const QByteArray Saved = VirtualBench().SaveJson();
    EXPECT_FALSE(Saved.contains("секрет-12345"));
    EXPECT_FALSE(VirtualBench().Log().join(u'\n').contains(QStringLiteral("секрет-12345")));
    const QJsonObject Tables = RegistersOf(Saved)[0].toObject()[QStringLiteral("tables")].toObject();
    EXPECT_EQ(Tables[QStringLiteral("21.1.7")].toString(), QStringLiteral("МояСеть"));
    EXPECT_FALSE(Tables.contains(QStringLiteral("21.1.8")));

    QString Error;
    ASSERT_TRUE(VirtualBench().LoadJson("\xEF\xBB\xBF" + Saved, QStringLiteral("bom.json"), &Error))
        << Error.toStdString();
    EXPECT_EQ(VirtualBench().Register(Kkt1).Value(21, 1, 7).toString(), QStringLiteral("МояСеть"));
    EXPECT_EQ(VirtualBench().Register(Kkt1).Value(21, 1, 8).toString(), QString());
}

} // namespace

namespace {

// A key given twice is refused naming it, wherever it stands (also spelt with an escape); the
// reader alone would keep the last one and say nothing.
TEST_F(TBenchFile, AKeyGivenTwiceIsRefusedNamingIt)
{
    const struct
    {
        const char *Json;
        const char *Path;
    } Cases[] = {
        {R"({"save": true, "timeScale": 1, "save": false})", "save"},
        {R"({"registers": [{"id": "a", "model": "Касса-5", "model": "Касса-100Ф"}]})", "registers[0].model"},
        {R"({"registers": [{"id": "a", "model": "Касса-5"}, {"id": "b", "model": "Касса-5", "\u0069d": "c"}]})",
         "registers[1].id"},
        {R"({"registers": [{"id": "a", "model": "Касса-100Ф", "tables": {"14.1.7": "x", "14.1.9": "y",
            "14.1.7": "z"}}]})",
         "registers[0].tables.14.1.7"},
        {R"({"driver": {"comNumber": 3}, "ports": [{"com": 3}, {"com": 4, "held": true, "held": false}]})",
         "ports[1].held"},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Json);
        VirtualBench().ResetForTest();
        QString Error;
        EXPECT_FALSE(VirtualBench().LoadJson(QByteArray(Case.Json), QStringLiteral("twice.json"), &Error));
        EXPECT_EQ(Error, QStringLiteral("Ошибка в файле стенда \"twice.json\": параметр \"")
                             + QString::fromUtf8(Case.Path) + QStringLiteral("\": параметр задан дважды"));
        EXPECT_EQ(VirtualBench().RegisterIds(), QStringList({Kkt1, Kkt2}));
    }
    // The same key in two objects is no repetition.
    QString Error;
    EXPECT_TRUE(VirtualBench().LoadJson(
        R"({"registers": [{"id": "a", "model": "Касса-5"}, {"id": "b", "model": "Касса-5"}]})", "two.json", &Error))
        << Error.toStdString();
}

// A huge key or value is quoted shortened: the message is short and made at once.
TEST_F(TBenchFile, AHugeKeyOrValueIsQuotedShortened)
{
    const QByteArray Huge(10 * 1024 * 1024, 'k');
    const QByteArray Cases[] = {
        "{\"" + Huge + "\": 1}",
        "{\"registers\": [{\"id\": \"a\", \"model\": \"" + Huge + "\"}]}",
        "{\"ports\": [{\"com\": 3, \"register\": \"" + Huge + "\"}]}",
    };
    for (const QByteArray &Json : Cases) {
        QElapsedTimer Timer;
        Timer.start();
        QString Error;
        EXPECT_FALSE(VirtualBench().LoadJson(Json, QStringLiteral("huge.json"), &Error));
        EXPECT_LT(Timer.elapsed(), 10000);
        EXPECT_LT(Error.size(), 1000) << Error.left(300).toStdString();
        EXPECT_TRUE(Error.contains(QString(100, u'k') + QChar(0x2026))) << Error.left(300).toStdString();
    }
}

// The bench's own WiFi password goes back into the file while nobody changes it; one typed in the
// wizard never does (and the file's is then no longer the register's).
TEST_F(TBenchFile, TheFilesOwnWiFiPasswordIsWrittenBack)
{
    const QByteArray Json = R"({"registers": [{"id": "a", "model": "Касса-100Ф", "com": 3,
        "tables": {"21.1.7": "Сеть", "21.1.8": "пароль-стенда"}}]})";
    QString Error;
    ASSERT_TRUE(VirtualBench().LoadJson(Json, QStringLiteral("wifi.json"), &Error)) << Error.toStdString();
    const auto Saved = [this] {
        return RegistersOf(VirtualBench().SaveJson())[0].toObject()[QStringLiteral("tables")].toObject();
    };
    EXPECT_EQ(Saved()[QStringLiteral("21.1.8")].toString(), QStringLiteral("пароль-стенда"));
    // Written again unchanged by the wizard: still the file's own.
    auto D = SerialDriver();
    ASSERT_EQ(WriteStr(*D, 21, 8, QStringLiteral("пароль-стенда")), 0);
    EXPECT_EQ(Saved()[QStringLiteral("21.1.8")].toString(), QStringLiteral("пароль-стенда"));
    ASSERT_EQ(WriteStr(*D, 21, 8, QStringLiteral("набранный")), 0);
    D.reset();
    const QByteArray Text = VirtualBench().SaveJson();
    EXPECT_FALSE(Text.contains("набранный"));
    EXPECT_FALSE(Text.contains("пароль-стенда"));
    EXPECT_EQ(Saved()[QStringLiteral("21.1.7")].toString(), QStringLiteral("Сеть"));
}

// A saved bench is always one the reader loads again: 30 000 registers come back; a bench the
// reader would refuse (over 64 MB) is not written, the old file is kept and the reason given.
TEST_F(TBenchFile, ASavedBenchAlwaysLoadsAgain)
{
    QByteArray Json = "{\"save\": true, \"registers\": [";
    for (int I = 0; I < 30000; ++I)
        Json += (I ? "," : "") + QByteArray("{\"id\": \"r") + QByteArray::number(I)
                + "\", \"model\": \"Касса-100Ф\", \"tables\": {\"14.1.7\": \"ООО Ромашка\"}}";
    Json += "]}";
    QString Error;
    ASSERT_TRUE(VirtualBench().LoadJson(Json, QStringLiteral("many.json"), &Error)) << Error.toStdString();
    const QString Name = Dir.filePath(QStringLiteral("many.json"));
    ASSERT_TRUE(VirtualBench().SaveFile(Name, &Error)) << Error.toStdString();
    EXPECT_LT(QFileInfo(Name).size(), 64 * 1024 * 1024);
    RecordProperty("SavedBytes", int(QFileInfo(Name).size()));
    VirtualBench().ResetForTest();
    ASSERT_TRUE(VirtualBench().LoadFile(Name, &Error)) << Error.toStdString();
    EXPECT_EQ(VirtualBench().RegisterIds().size(), 30000);
    EXPECT_EQ(VirtualBench().Register(QStringLiteral("r29999")).Value(14, 1, 7).toString(),
              QStringLiteral("ООО Ромашка"));

    // A tape of 65 MB: the file would be refused at the next start.
    const QByteArray Old = FileBytes(Name);
    VirtualBench().EditRegister(QStringLiteral("r0"),
                                [](TVirtualRegister &R) { R.Tape = QStringList(65 * 1024, QString(1024, u'x')); });
    EXPECT_FALSE(VirtualBench().SaveFile(Name, &Error));
    EXPECT_TRUE(Error.startsWith(QStringLiteral("Не удается сохранить файл стенда \"") + Name
                                 + QStringLiteral("\": стенд занял бы ")))
        << Error.toStdString();
    EXPECT_TRUE(Error.endsWith(QStringLiteral(" МБ, а читается файл не больше 64 МБ"))) << Error.toStdString();
    EXPECT_EQ(FileBytes(Name), Old);
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("many.json")});
}

} // namespace
