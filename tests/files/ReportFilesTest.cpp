// The three report and parameter files, byte for byte, and what a failed write leaves.
#include "FixtureDir.h"
#include "support/SampleRegParams.h"

#include "base/Exceptions.h"
#include "files/ReportFiles.h"
#include "support/ControlCharCases.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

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

// The conditions the later amendment of the formats added have no lines: the file keeps its layout.
TRegParams FFD12WithTheLaterConditions()
{
    TRegParams P = FFD12RegParams();
    P.UsageConditions |= (1u << 14) | (1u << 15) | (1u << 16);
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
        {"reg_report_ffd12.txt", [](const QString &F) { WriteRegReportFile(FFD12WithTheLaterConditions(), F); }},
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

// A line break or control character in a value, in any of the files, is written as one blank:
// the file keeps its lines, and no raw control character reaches it.
TEST_F(ReportFiles, ControlCharactersInValuesAreWrittenAsOneBlank)
{
    const auto Value = [](const QString &ASeparator) -> QString {
        return QStringLiteral("ООО Ромашка") + ASeparator + QStringLiteral("ИНН пользователя: 0000000000") + ASeparator
               + ASeparator + QStringLiteral("конец");
    };
    const struct
    {
        const char *Name;
        std::function<void(const QString &, const QString &)> Write;
    } Writers[] = {
        {"registration report",
         [](const QString &AValue, const QString &AFile) {
             TRegParams P = SampleRegistered();
             P.User = AValue;
             P.PayPlace = AValue;
             WriteRegReportFile(P, AFile);
         }},
        {"archive-closing report",
         [](const QString &AValue, const QString &AFile) {
             TQ9CloseFNRec R = FilledCloseFN();
             R.UserName = AValue;
             R.FiscalSign = AValue;
             WriteCloseFNReportFile(R, AFile);
         }},
        {"device parameters",
         [](const QString &AValue, const QString &AFile) {
             TQ9KKTParamsRec R = FilledKKTParams();
             R.AutomatNumber = AValue;
             WriteKKTParamsFile(R, AFile);
         }},
        {"lines as shown",
         [](const QString &AValue, const QString &AFile) {
             WriteAnsiTextFile(AFile, {AValue, AValue});
         }},
    };
    for (const auto &Writer : Writers) {
        const QString Plain = Target(QStringLiteral("plain.txt"));
        Writer.Write(Value(QStringLiteral(" ")), Plain);
        const QByteArray Expected = FileBytes(Plain);
        for (const TControlCharCase &Case : ControlCharCases) {
            SCOPED_TRACE(std::string(Writer.Name) + ", " + Case.Name);
            const QString File = Target();
            Writer.Write(Value(Case.Chars), File);
            const QByteArray Written = FileBytes(File);
            EXPECT_EQ(Written, Expected);
            for (char Byte : Written) {
                if (Byte != '\r' && Byte != '\n') {
                    ASSERT_FALSE(uchar(Byte) < 0x20 || uchar(Byte) == 0x7F) << int(Byte);
                }
            }
        }
    }
}

// A character that Windows-1251 cannot hold is written as "?", once for each place it takes,
// and named, once, in the notice for the user; the rest of the file is written as usual.
TEST_F(ReportFiles, CharacterOutsideCodePageIsWrittenAsQuestionMark)
{
    const struct
    {
        QString Model;
        const char *Written;
        TReplacedChars Replaced;
        QString Notice;
    } Cases[] = {
        {QStringLiteral("Касса Café"),
         "Касса Caf?",
         {U'é'},
         QStringLiteral("символ, которого нет в кодировке Windows-1251, записан знаком \"?\": \"é\" (U+00E9)")},
        {QStringLiteral("Kasse Müller Ü ü"),
         "Kasse M?ller ? ?",
         {U'ü', U'Ü'},
         QStringLiteral("символы, которых нет в кодировке Windows-1251, записаны знаком \"?\": \"ü\" (U+00FC), "
                        "\"Ü\" (U+00DC)")},
        // Outside the 16-bit range: one character, one "?".
        {QStringLiteral("Касса \U0001F600"), "Касса ?", {U'\U0001F600'}, QStringLiteral("\"\U0001F600\" (U+1F600)")},
        {QStringLiteral("αβγδεζηθικλμ"), "????????????", {}, QStringLiteral("(U+03BA) и еще 2")},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Written);
        const QString File = Target();
        TQ9KKTParamsRec R = FilledKKTParams();
        R.KKTModel = Case.Model;
        const TReplacedChars Replaced = WriteKKTParamsFile(R, File);
        if (!Case.Replaced.isEmpty()) {
            EXPECT_EQ(Replaced, Case.Replaced);
        }
        const QString Text = QStringDecoder("windows-1251").decode(FileBytes(File));
        const QStringList Lines = Text.split(QStringLiteral("\r\n"));
        ASSERT_EQ(Lines.size(), 9);
        EXPECT_EQ(Lines[4], QStringLiteral("Модель ККТ: ") + QString::fromUtf8(Case.Written));
        EXPECT_EQ(Lines[5], QStringLiteral("зав. номер ФН: 9999078900001234"));
        const QString Notice = ReplacedCharsNotice(File, Replaced);
        EXPECT_TRUE(Notice.startsWith(QStringLiteral("Файл \"") + File + QStringLiteral("\" сохранен, но ")))
            << Notice.toStdString();
        EXPECT_TRUE(Notice.contains(Case.Notice)) << Notice.toStdString();
    }
    EXPECT_TRUE(ReplacedCharsNotice(Target(), WriteKKTParamsFile(FilledKKTParams(), Target())).isEmpty());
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
    QString Message;
    {
        const TFileSizeLimit Limit(100);
        ASSERT_TRUE(Limit.IsSet());
        try {
            WriteRegReportFile(SampleRegistered(), File);
        } catch (const Exception &E) {
            Message = E.Message();
        }
    }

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
