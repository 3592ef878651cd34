// The three report and parameter files, byte for byte, and what a failed write leaves.
#include "FixtureDir.h"
#include "support/SampleRegParams.h"

#include "base/Exceptions.h"
#include "files/ReportFiles.h"

#include <QDir>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

TQ9KKTParamsRec FilledKKTParams()
{
    TQ9KKTParamsRec R;
    R.FactoryCode = QStringLiteral("123");
    R.KKTSerial = QStringLiteral("0012345678");
    R.KKTModel = QStringLiteral("Касса-100Ф");
    R.FNSerial = QStringLiteral("9999078900001234");
    R.FNModel = QStringLiteral("fn v.2");
    R.AutomatNumber = QStringLiteral("A-7");
    return R;
}

TQ9CloseFNRec FilledCloseFN()
{
    TQ9CloseFNRec R;
    R.UserName = QStringLiteral("ИП Петров");
    R.Address = QStringLiteral("Тверь");
    R.PayPlace = QStringLiteral("Киоск");
    R.INN = QStringLiteral("500100732259");
    R.RNM = QStringLiteral("0000000002001061");
    R.KKTSerial = QStringLiteral("0012345678");
    R.FFD = 2;
    R.SessionNumber = 15;
    R.Cashier = QStringLiteral("Петров");
    R.FNSerial = QStringLiteral("9999078900001234");
    R.DateTime = QDateTime(QDate(2019, 1, 9), QTime(8, 5, 3));
    R.DocNumber = 154;
    R.FiscalSign = QStringLiteral("3069374521");
    return R;
}

// A ФФД 1.2 re-registration: marked goods and the printer in an automat, two reasons.
TRegParams FFD12RegParams()
{
    TRegParams P = SampleRegistered();
    P.FFD = 4;
    P.DocType = 2;
    P.UsageConditions = (1u << 1) | (1u << 8);
    P.PrinterInAutomat = true;
    P.ChangeReasons = (1u << 1) | (1u << 21);
    return P;
}

// The sets of the later formats left behind in a record of ФФД 1.05 change nothing.
TRegParams FFD105WithLaterSets()
{
    TRegParams P = SampleRegistered();
    P.UsageConditions = 1u << 8;
    P.ChangeReasons = 1u << 21;
    return P;
}

TRegParams EmptyRegParams()
{
    TRegParams P;
    P.TaxSystem = 0;
    P.WorkMode = 0;
    P.Agent = 0;
    P.FFD = 0;
    return P;
}

class ReportFiles : public testing::Test
{
protected:
    QString Target(const QString &AName = QStringLiteral("out.txt")) const { return Dir.filePath(AName); }
    QStringList DirEntries() const { return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden); }
    QTemporaryDir Dir;
};

} // namespace

TEST_F(ReportFiles, WritersMatchHandMadeFixtures)
{
    struct TCase
    {
        const char *Fixture;
        std::function<void(const QString &)> Write;
    };
    const TCase Cases[] = {
        {"kkt_params.txt", [](const QString &F) { WriteKKTParamsFile(FilledKKTParams(), F); }},
        {"kkt_params_empty.txt", [](const QString &F) { WriteKKTParamsFile(TQ9KKTParamsRec(), F); }},
        {"close_fn.txt", [](const QString &F) { WriteCloseFNReportFile(FilledCloseFN(), F); }},
        {"close_fn_empty.txt", [](const QString &F) { WriteCloseFNReportFile(TQ9CloseFNRec(), F); }},
        {"reg_report.txt", [](const QString &F) { WriteRegReportFile(SampleRegistered(), F); }},
        {"reg_report_empty.txt", [](const QString &F) { WriteRegReportFile(EmptyRegParams(), F); }},
        {"reg_report_ffd12.txt", [](const QString &F) { WriteRegReportFile(FFD12RegParams(), F); }},
        {"reg_report.txt", [](const QString &F) { WriteRegReportFile(FFD105WithLaterSets(), F); }},
    };
    for (const TCase &Case : Cases) {
        const QString File = Target(QString::fromLatin1(Case.Fixture));
        Case.Write(File);
        const QByteArray Written = FileBytes(File);
        EXPECT_EQ(Written, FixtureBytes(QString::fromLatin1(Case.Fixture))) << Case.Fixture;
        EXPECT_TRUE(Written.endsWith("\r\n")) << Case.Fixture;
    }
}

TEST_F(ReportFiles, ExistingFileIsReplaced)
{
    const QString File = Target();
    {
        QFile Old(File);
        ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
        Old.write(QByteArray(5000, 'x'));
    }
    WriteKKTParamsFile(FilledKKTParams(), File);
    EXPECT_EQ(FileBytes(File), FixtureBytes(QStringLiteral("kkt_params.txt")));
}

TEST_F(ReportFiles, LineBreakInValueCannotForgeALine)
{
    TRegParams P = SampleRegistered();
    P.User = QStringLiteral("ООО Ромашка\r\nИНН пользователя: 0000000000\nконец\rвсё");
    const QString File = Target();
    WriteRegReportFile(P, File);
    const QByteArray Written = FileBytes(File);
    EXPECT_EQ(Written.count('\r'), Written.count("\r\n"));
    EXPECT_EQ(Written.count('\n'), Written.count("\r\n"));
    QStringDecoder Decoder("windows-1251");
    const QStringList Lines = QString(Decoder.decode(Written)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(Lines.size(), 33); // 32 lines and the empty rest after the last CR LF
    EXPECT_EQ(Lines[2], QStringLiteral("наименование пользователя: ООО Ромашка ИНН пользователя: 0000000000 конец всё"));
    EXPECT_EQ(Lines[4], QStringLiteral("ИНН пользователя: 7707083893"));
}

TEST_F(ReportFiles, CharacterOutsideCodePageIsRefusedAndNothingWritten)
{
    const QString File = Target();
    const QByteArray Old("old contents\r\n");
    {
        QFile OldFile(File);
        ASSERT_TRUE(OldFile.open(QIODevice::WriteOnly));
        OldFile.write(Old);
    }
    for (const QString &Model : {QStringLiteral("Kasse Müller"), QStringLiteral("Касса \U0001F600")}) {
        TQ9KKTParamsRec R = FilledKKTParams();
        R.KKTModel = Model;
        try {
            WriteKKTParamsFile(R, File);
            ADD_FAILURE() << "no error";
        } catch (const Exception &E) {
            EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Не удалось записать файл \"") + File))
                << E.Message().toStdString();
            EXPECT_TRUE(E.Message().contains(QStringLiteral("в строке 5 нельзя записать в кодировке Windows-1251")))
                << E.Message().toStdString();
        }
        EXPECT_EQ(FileBytes(File), Old);
    }
    EXPECT_EQ(DirEntries(), QStringList{QStringLiteral("out.txt")});
}

// A file size limit makes the write fail after some bytes, as a full disk would.
TEST_F(ReportFiles, FailedWriteKeepsOldFileAndLeavesNoPart)
{
    const QString File = Target();
    const QByteArray Old("old contents\r\n");
    {
        QFile OldFile(File);
        ASSERT_TRUE(OldFile.open(QIODevice::WriteOnly));
        OldFile.write(Old);
    }
    rlimit Saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Saved), 0);
    const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Limited = Saved;
    Limited.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Limited), 0);
    QString Message;
    try {
        WriteRegReportFile(SampleRegistered(), File);
    } catch (const Exception &E) {
        Message = E.Message();
    }
    setrlimit(RLIMIT_FSIZE, &Saved);
    std::signal(SIGXFSZ, OldHandler);

    EXPECT_TRUE(Message.startsWith(QStringLiteral("Не удалось записать файл \"") + File + QStringLiteral("\": ")))
        << Message.toStdString();
    EXPECT_EQ(FileBytes(File), Old);
    EXPECT_EQ(DirEntries(), QStringList{QStringLiteral("out.txt")});
}

TEST_F(ReportFiles, MissingFolderIsReported)
{
    const QString File = Target(QStringLiteral("нет такой папки/out.txt"));
    try {
        WriteCloseFNReportFile(FilledCloseFN(), File);
        ADD_FAILURE() << "no error";
    } catch (const Exception &E) {
        EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Не удалось записать файл \"") + File))
            << E.Message().toStdString();
    }
    EXPECT_TRUE(DirEntries().isEmpty());
}

TEST(FileTexts, FlagsBitsAndNames)
{
    EXPECT_EQ(BoolToFileText(true), QStringLiteral("1"));
    EXPECT_EQ(BoolToFileText(false), QStringLiteral("0"));
    EXPECT_EQ(BitsToFileText(4, 8), QStringLiteral("00000100"));
    EXPECT_EQ(BitsToFileText(0, 8), QStringLiteral("00000000"));
    EXPECT_EQ(BitsToFileText(0x81, 8), QStringLiteral("10000001"));
    EXPECT_EQ(BitsToFileText(5, 3), QStringLiteral("101"));

    const QString Serial = QStringLiteral("0012345678");
    EXPECT_EQ(KKTParamsFileName(Serial, QDateTime(QDate(2018, 3, 5), QTime(14, 7, 59))),
              QStringLiteral("Параметры_ФР_78_0012345678_180305_1407.txt"));
    EXPECT_EQ(RegReportFileName(QStringLiteral("0123456789"), QDateTime(QDate(2019, 1, 9), QTime(8, 5))),
              QStringLiteral("Отчет о регистрации 78_0123456789_190109_0805.txt"));
    EXPECT_EQ(CloseFNReportFileName(Serial, QDateTime(QDate(2021, 12, 31), QTime(23, 59))),
              QStringLiteral("Отчет о закрытии архива 78_0012345678_211231_2359_arc.txt"));
    // A serial number cannot lead the name into another folder.
    EXPECT_EQ(ReportFileStem(QStringLiteral("../../x\\y:z"), QDateTime(QDate(2019, 1, 9), QTime(8, 5))),
              QStringLiteral("78_.._.._x_y_z_190109_0805"));
}
