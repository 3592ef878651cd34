// The pages that close a registration: confirmation, result (print and save), ОФД exchange
// state and the final page, in the real main window against the virtual register.
#include "support/BenchData.h"
#include "support/FileData.h"
#include "support/PageTest.h"
#include "support/SampleRegParams.h"

#include "controller/untController.h"
#include "core/Dialogs.h"
#include "core/fmuMain.h"
#include "device/SystemFiles.h"
#include "device/untDriver.h"
#include "emulator/VirtualRegister.h"
#include "pages/ReportDocument.h"
#include "pages/fmuConnectDevice.h"
#include "pages/fmuFinalMessage.h"
#include "pages/fmuFiscalizationBefore.h"
#include "pages/fmuFiscalizationInfo.h"
#include "pages/fmuOFDExchangeState.h"
#include "pages/fmuSelectNetType.h"
#include "pages/fmuSelectWorkType.h"
#include "support/ControlCharCases.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

const QString Kkt = QStringLiteral("kkt1"); // Касса-100Ф on COM3, the driver's default port
const QString KktSerial = QStringLiteral("0012345678");
const QString FaultText = QStringLiteral("Сбой для проверки");

class TFiscalizationPages : public TPageTest
{
protected:
    void SetUp() override
    {
        TPageTest::SetUp();
        VirtualBench().EditRegister(Kkt, [](TVirtualRegister &R) { R.Serial = KktSerial; });
        OpenWindow(true);
        CreateAdminDriver();
        FillParams(true, false);
        VirtualBench().ClearLog();
        Dialogs.Clear();
    }

    // Registration data as the pages would have gathered them.
    static void FillParams(bool AFirstTime, bool ANewFN)
    {
        TRegParams &P = Controller().RegParams;
        P = SampleRegParams(KktSerial);
        P.FirstTime = AFirstTime;
        P.NewFN = ANewFN;
        // Without the ОФД link, so without the automat's table: not the automatic mode.
        P.OFDEnabled = false;
        P.WorkMode = 0;
    }

    // Makes APage the displayed page, running its show handler, by the forward step.
    void Display(TParamPage *APage) { ShowByForwardStep(APage->metaObject()); }

    template <class T> QString Text(QWidget *AParent, const char *AName) { return Control<T>(AParent, AName)->text(); }
    QPlainTextEdit *MemoOf(QWidget *APage) const { return Control<QPlainTextEdit>(APage, "Memo"); }
    QStringList MemoLines(QWidget *APage) const { return MemoOf(APage)->toPlainText().split(u'\n'); }

    // Runs the registration from the confirmation page and lands on the result page.
    void Register()
    {
        Display(Page<TfmFiscalizationBefore>());
        ClickNext();
        ASSERT_EQ(Controller().CurrentPage, Page<TfmFiscalizationInfo>()) << Dialogs.Errors().join(u'\n').toStdString();
        ASSERT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join(u'\n').toStdString();
    }

    // The last driver call was Disconnect: the register is free.
    static void ExpectDisconnected()
    {
        const QStringList Log = VirtualBench().Log();
        ASSERT_FALSE(Log.isEmpty());
        EXPECT_EQ(Log.last(), QStringLiteral("Disconnect")) << Log.join(u'\n').toStdString();
    }
    void ExpectDriverError(int ACode)
    {
        ASSERT_EQ(Dialogs.Errors().size(), 1) << Dialogs.Errors().join(u'\n').toStdString();
        EXPECT_TRUE(Dialogs.Errors().first().startsWith(QStringLiteral("Ошибка %1, %2").arg(ACode).arg(FaultText)))
            << Dialogs.Errors().first().toStdString();
        ExpectDisconnected();
    }

    void Shot(const QString &AName) { EXPECT_FALSE(SaveShot(*Window, AName).isEmpty()) << AName.toStdString(); }
};

} // namespace

// A first registration: the preview, the registration on the register, the report read back,
// printed on the tape and saved byte for byte as shown; then on to the final page.
TEST_F(TFiscalizationPages, FirstRegistrationShowsPrintsAndSavesTheReport)
{
    auto *Before = Page<TfmFiscalizationBefore>();
    Display(Before);
    EXPECT_EQ(Text<QLabel>(Before, "lbl1"),
              QStringLiteral("Будет произведена регистрация ККТ со следующими параметрами:"));
    const QStringList Preview = MemoLines(Before);
    ASSERT_FALSE(Preview.isEmpty());
    EXPECT_EQ(Preview.first(),
              QStringLiteral("РНМ ККТ:").leftJustified(24) + QStringLiteral(": ") + SampleRegParams(KktSerial).RNM);
    EXPECT_EQ(MemoOf(Before)->width(), Before->width() - 16);
    Shot(QStringLiteral("FiscalizationBefore"));
    ExpectDisconnected();

    ClickNext();
    auto *Info = Page<TfmFiscalizationInfo>();
    ASSERT_EQ(Controller().CurrentPage, Info) << Dialogs.Errors().join(u'\n').toStdString();
    const TVirtualFiscalStorage FN = VirtualBench().FiscalStorage(Kkt);
    ASSERT_EQ(FN.State, TFNState::Registered);
    ASSERT_FALSE(FN.Documents.isEmpty());
    ExpectDisconnected();

    // What the register recorded is now in the parameters and on the page.
    const TRegParams &P = Controller().RegParams;
    EXPECT_EQ(P.FNSerial, FN.Serial);
    EXPECT_EQ(P.DocNumber, FN.Documents.last().Number);
    EXPECT_EQ(P.KKTSerial, KktSerial);
    EXPECT_EQ(Text<QLabel>(Info, "lbl1"), QStringLiteral("Произведена фискализация ККТ со следующими параметрами:"));
    const QStringList Report = MemoLines(Info);
    ASSERT_GT(Report.size(), 10);
    EXPECT_EQ(Report.first(), QString(14, u' ') + QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ")); // 48 characters a line
    EXPECT_TRUE(Report.contains(QStringLiteral("ЗН ФН:") + QString(48 - 6 - FN.Serial.size(), u' ') + FN.Serial))
        << Report.join(u'\n').toStdString();
    for (const QString &Line : Report)
        EXPECT_LE(Line.size(), 48) << Line.toStdString();
    EXPECT_FALSE(Info->findChild<QPushButton *>(QStringLiteral("btnSaveQ9"))->isVisible());
    // Every report line is visible whole.
    QApplication::processEvents();
    EXPECT_EQ(MemoOf(Info)->horizontalScrollBar()->maximum(), 0);
    Shot(QStringLiteral("FiscalizationInfo"));

    // Printed exactly as shown, then the feed and the cut of a model with a cutter.
    const int TapeBefore = int(VirtualBench().Tape(Kkt).size());
    VirtualBench().ClearLog();
    Click(Info, "btnPrintReceipt");
    EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join(u'\n').toStdString();
    QStringList Expected = Report;
    for (int I = 0; I < 8; ++I)
        Expected.append(QString());
    Expected.append(TapePartialCut);
    EXPECT_EQ(VirtualBench().Tape(Kkt).mid(TapeBefore), Expected);
    ExpectDisconnected();

    // Saved as shown: Windows-1251, CR LF after every line.
    QTemporaryDir Dir;
    const QString FileName = Dir.filePath(QStringLiteral("Fiscalization.txt"));
    Dialogs.QueueFileName(FileName);
    Click(Info, "btnSave");
    EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join(u'\n').toStdString();
    ASSERT_EQ(Dialogs.FileRequests().size(), 1);
    EXPECT_TRUE(Dialogs.FileRequests().last().Save);
    EXPECT_EQ(Dialogs.FileRequests().last().DefaultName, QStringLiteral("Fiscalization"));
    EXPECT_EQ(Dialogs.FileRequests().last().DefaultSuffix, QStringLiteral("txt"));
    EXPECT_EQ(Dialogs.FileRequests().last().Filter, QStringLiteral("*.txt (*.txt);;*.* (*.*)"));
    EXPECT_EQ(FileBytes(FileName), Cp1251Lines(Report));

    // A cancelled dialog writes nothing.
    QFile::remove(FileName);
    Dialogs.QueueCancel();
    Click(Info, "btnSave");
    EXPECT_FALSE(QFile::exists(FileName));

    // No ОФД link to set up and not the exchange mode: Enter goes to the final page, and
    // from there to the first page.
    MemoOf(Info)->setFocus();
    QTest::keyClick(MemoOf(Info), Qt::Key_Return);
    ASSERT_EQ(Controller().CurrentPage, Page<TfmFinalMessage>());
    EXPECT_EQ(Text<QLabel>(Page<TfmFinalMessage>(), "lblMessage"),
              QStringLiteral("Все шаги выполнены. \r\nНажмите \"Далее\" для возврата в начало"));
    Shot(QStringLiteral("FinalMessage"));
    Page<TfmFinalMessage>()->Next();
    EXPECT_EQ(Controller().NextPageClass, &TfmConnectDevice::staticMetaObject);
}

// Both re-registrations: the "перерегистрация" wording on both pages, and the result page
// shows the register's newest fiscalization.
TEST_F(TFiscalizationPages, ReregistrationWordingOnBothPages)
{
    Register();
    struct TCase
    {
        bool NewFN;
        int ReportType;
    };
    for (const TCase Case : {TCase{false, 2}, TCase{true, 1}}) {
        SCOPED_TRACE(Case.NewFN ? "new fiscal storage" : "same fiscal storage");
        if (Case.NewFN)
            VirtualBench().ReplaceFiscalStorage(Kkt);
        FillParams(false, Case.NewFN);
        Controller().RegParams.Cashier = QStringLiteral("Петров И.И.");
        auto *Before = Page<TfmFiscalizationBefore>();
        Display(Before);
        EXPECT_EQ(Text<QLabel>(Before, "lbl1"),
                  QStringLiteral("Будет произведена перерегистрация ККТ со следующими параметрами:"));
        // The reason line belongs to a re-registration with the same fiscal storage only.
        EXPECT_EQ(MemoLines(Before).filter(QStringLiteral("Причина перерегистр.:")).size(), Case.NewFN ? 0 : 1);
        ClickNext();
        auto *Info = Page<TfmFiscalizationInfo>();
        ASSERT_EQ(Controller().CurrentPage, Info) << Dialogs.Errors().join(u'\n').toStdString();
        EXPECT_EQ(VirtualBench().FiscalStorage(Kkt).Documents.last().ReportType, Case.ReportType);
        EXPECT_EQ(Text<QLabel>(Info, "lbl1"),
                  QStringLiteral("Произведена перерегистрация ККТ со следующими параметрами:"));
        EXPECT_EQ(Controller().RegParams.DocType, 2);
        EXPECT_TRUE(MemoOf(Info)->toPlainText().contains(QStringLiteral("Петров И.И.")));
        EXPECT_EQ(Controller().RegParams.DocNumber, VirtualBench().FiscalStorage(Kkt).Documents.last().Number);
    }
}

// Where "Далее >" leads from the result page, and when "Сохранить в формате Q9..." is there.
TEST_F(TFiscalizationPages, ResultPageNextAndQ9Button)
{
    Register();
    struct TCase
    {
        bool Q9Mode;
        bool OFDEnabled;
        TParamPageClass Next;
    };
    const TCase Cases[] = {
        {false, false, &TfmFinalMessage::staticMetaObject},
        {false, true, &TfmSelectNetType::staticMetaObject},
        {true, true, &TfmSelectWorkType::staticMetaObject},
        {true, false, &TfmSelectWorkType::staticMetaObject},
    };
    auto *Info = Page<TfmFiscalizationInfo>();
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(testing::Message() << "Q9 " << Case.Q9Mode << ", ОФД " << Case.OFDEnabled);
        Controller().Q9Mode = Case.Q9Mode;
        Controller().RegParams.OFDEnabled = Case.OFDEnabled;
        Display(Info);
        EXPECT_EQ(Info->findChild<QPushButton *>(QStringLiteral("btnSaveQ9"))->isVisible(), Case.Q9Mode);
        Controller().NextPageClass = nullptr;
        Info->Next();
        EXPECT_EQ(Controller().NextPageClass, Case.Next);
    }
}

// The exchange-mode report: the default name from the serial number and the registration's
// date and time, and the file written to the chosen name.
TEST_F(TFiscalizationPages, SaveInTheExchangeFormat)
{
    Register();
    Controller().Q9Mode = true;
    auto *Info = Page<TfmFiscalizationInfo>();
    Display(Info);
    QTemporaryDir Dir;
    const QString FileName = Dir.filePath(QStringLiteral("report.txt"));
    Dialogs.QueueFileName(FileName);
    Click(Info, "btnSaveQ9");
    EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join(u'\n').toStdString();
    Shot(QStringLiteral("FiscalizationInfoQ9"));
    const QDateTime When = VirtualBench().FiscalStorage(Kkt).Documents.last().DateTime;
    ASSERT_EQ(Dialogs.FileRequests().size(), 1);
    EXPECT_EQ(Dialogs.FileRequests().last().DefaultName, QStringLiteral("Отчет о регистрации 78_") + KktSerial + u'_'
                                                             + When.toString(QStringLiteral("yyMMdd_HHmm"))
                                                             + QStringLiteral(".txt"));
    EXPECT_EQ(Dialogs.FileRequests().last().DefaultSuffix, QStringLiteral("txt"));
    EXPECT_EQ(Dialogs.FileRequests().last().Filter, QStringLiteral("*.txt (*.txt);;*.* (*.*)"));
    const QString Written = QStringDecoder("windows-1251").decode(FileBytes(FileName));
    EXPECT_TRUE(Written.startsWith(QStringLiteral("Отчёт о регистрации\r\n"))) << Written.left(40).toStdString();
    EXPECT_TRUE(Written.contains(QStringLiteral("\r\nзав. номер ФН: ") + Controller().RegParams.FNSerial
                                 + QStringLiteral("\r\n")));
}

// A file that cannot be written, text or PDF, gives a Russian error and leaves the page as it was.
TEST_F(TFiscalizationPages, SaveFailureIsReported)
{
    Register();
    auto *Info = Page<TfmFiscalizationInfo>();
    const QString Shown = MemoOf(Info)->toPlainText();
    QTemporaryDir Dir;
    for (const char *Button : {"btnSave", "btnSavePDF"}) {
        SCOPED_TRACE(Button);
        Dialogs.Clear();
        Dialogs.QueueFileName(Dir.filePath(QStringLiteral("нет такой папки/Fiscalization")));
        Click(Info, Button);
        ASSERT_EQ(Dialogs.Errors().size(), 1);
        EXPECT_TRUE(Dialogs.Errors().first().startsWith(QStringLiteral("Не удалось записать файл")))
            << Dialogs.Errors().first().toStdString();
        EXPECT_EQ(MemoOf(Info)->toPlainText(), Shown);
        EXPECT_EQ(Controller().CurrentPage, Info);
    }
}

// A save that the disk does not take through to its surface (the sync fails) is a failed save: the
// old file stays as it was, nothing is left beside it, and the system's reason is shown.
int FailingSync(int)
{
    errno = EIO;
    return -1;
}

TEST_F(TFiscalizationPages, AFailedSyncKeepsTheOldFileAndSaysWhy)
{
    Register();
    auto *Info = Page<TfmFiscalizationInfo>();
    QTemporaryDir Dir;
    const QString FileName = Dir.filePath(QStringLiteral("Fiscalization.txt"));
    for (const char *Button : {"btnSave"}) {
        SCOPED_TRACE(Button);
        {
            QFile File(FileName);
            ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
            File.write("old\r\n");
        }
        Dialogs.Clear();
        Dialogs.QueueFileName(FileName);
        SetSyncFileCall(FailingSync);
        Click(Info, Button);
        SetSyncFileCall(nullptr);
        EXPECT_EQ(Dialogs.Errors(),
                  QStringList{QStringLiteral("Не удалось записать файл \"") + FileName
                              + QStringLiteral("\": данные не записаны на диск: ошибка ввода-вывода.")});
        EXPECT_EQ(FileBytes(FileName), QByteArray("old\r\n"));
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("Fiscalization.txt")});
        // With a working disk the same save goes through.
        Dialogs.Clear();
        Dialogs.QueueFileName(FileName);
        Click(Info, Button);
        EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join(u'|').toStdString();
        EXPECT_NE(FileBytes(FileName), QByteArray("old\r\n"));
    }
}

// A value read back from the register with a line break or a control character in it keeps the
// report's lines on the page, on the receipt and in both saved files; a character that
// Windows-1251 cannot hold is saved as "?" and the user is told which one.
TEST_F(TFiscalizationPages, ReadBackValuesNeverStartALineAndOddCharactersAreSavedAsQuestionMarks)
{
    Register();
    Controller().Q9Mode = true;
    auto *Info = Page<TfmFiscalizationInfo>();
    QTemporaryDir Dir;
    const int UserTable = VirtualBench().Register(Kkt).RealTable(18);
    struct TShown
    {
        QStringList Memo;
        QStringList Printed;
        QByteArray Saved;
        QByteArray SavedQ9;
    };
    const auto ShowWithUser = [&](const QString &AUser) {
        VirtualBench().EditRegister(
            Kkt, [&](TVirtualRegister &R) { R.Values[TVirtualRegister::TableKey(UserTable, 1, 7)] = AUser; });
        Display(Info);
        TShown Shown;
        Shown.Memo = MemoLines(Info);
        const int TapeBefore = int(VirtualBench().Tape(Kkt).size());
        Click(Info, "btnPrintReceipt");
        Shown.Printed = VirtualBench().Tape(Kkt).mid(TapeBefore);
        Dialogs.QueueFileName(Dir.filePath(QStringLiteral("shown.txt")));
        Click(Info, "btnSave");
        Shown.Saved = FileBytes(Dir.filePath(QStringLiteral("shown.txt")));
        Dialogs.QueueFileName(Dir.filePath(QStringLiteral("q9.txt")));
        Click(Info, "btnSaveQ9");
        Shown.SavedQ9 = FileBytes(Dir.filePath(QStringLiteral("q9.txt")));
        return Shown;
    };
    const TShown Plain = ShowWithUser(QStringLiteral("ООО Ромашка  ИНН пользователя: 1"));
    ASSERT_TRUE(Plain.Memo.contains(QStringLiteral("Пользователь:   ООО Ромашка  ИНН пользователя: 1")))
        << Plain.Memo.join(u'\n').toStdString();
    for (const TControlCharCase &Case : ControlCharCases) {
        SCOPED_TRACE(Case.Name);
        Dialogs.Clear();
        const TShown Shown =
            ShowWithUser(QStringLiteral("ООО Ромашка") + Case.Chars + QStringLiteral(" ИНН пользователя: 1"));
        EXPECT_TRUE(Dialogs.Messages().isEmpty()) << Dialogs.Errors().join(u'\n').toStdString();
        EXPECT_EQ(Shown.Memo, Plain.Memo);
        EXPECT_EQ(MemoOf(Info)->toPlainText(), Plain.Memo.join(u'\n'));
        EXPECT_EQ(Shown.Printed, Plain.Printed);
        EXPECT_EQ(Shown.Saved, Plain.Saved);
        EXPECT_EQ(Shown.SavedQ9, Plain.SavedQ9);
    }

    // After the registration a value the file cannot hold does not stop the saving.
    Dialogs.Clear();
    const TShown Cafe = ShowWithUser(QStringLiteral("Café"));
    EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join(u'\n').toStdString();
    EXPECT_TRUE(QString(QStringDecoder("windows-1251").decode(Cafe.Saved)).contains(QStringLiteral("Caf?\r\n")));
    EXPECT_TRUE(QString(QStringDecoder("windows-1251").decode(Cafe.SavedQ9))
                    .contains(QStringLiteral("\r\nнаименование пользователя: Caf?\r\n")));
    const QStringList Told = Dialogs.Informations();
    ASSERT_EQ(Told.size(), 2);
    for (const QString &Name : {QStringLiteral("shown.txt"), QStringLiteral("q9.txt")})
        EXPECT_EQ(Told.filter(QStringLiteral("Файл \"") + Dir.filePath(Name)
                              + QStringLiteral("\" сохранен, но символ, которого нет в кодировке Windows-1251, "
                                               "записан знаком \"?\": \"é\" (U+00E9)"))
                      .size(),
                  1)
            << Told.join(u'\n').toStdString();
}

// The report is laid out in the printer's line width and shown whole at any of them; a width
// the register cannot give (a character width of 0, or a print width below one character)
// falls back to 40 characters.
TEST_F(TFiscalizationPages, ReportFollowsThePrinterLineWidth)
{
    Register();
    auto *Info = Page<TfmFiscalizationInfo>();
    struct TCase
    {
        int PrintWidth;
        int CharWidth;
        int Chars;
    };
    for (const TCase Case :
         {TCase{384, 12, 32}, TCase{576, 12, 48}, TCase{768, 12, 64}, TCase{576, 0, 40}, TCase{10, 12, 40}}) {
        SCOPED_TRACE(testing::Message() << Case.PrintWidth << "/" << Case.CharWidth);
        VirtualBench().EditRegister(Kkt, [Case](TVirtualRegister &R) {
            R.Model.Fonts[0] = TVirtualFont{Case.PrintWidth, Case.CharWidth};
        });
        Display(Info);
        EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join(u'\n').toStdString();
        const QStringList Report = MemoLines(Info);
        ASSERT_FALSE(Report.isEmpty());
        EXPECT_EQ(Report.first(), QString((Case.Chars - 19) / 2, u' ') + QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ"));
        for (const QString &Line : Report)
            EXPECT_LE(Line.size(), Case.Chars) << Line.toStdString();
        QApplication::processEvents();
        EXPECT_EQ(MemoOf(Info)->horizontalScrollBar()->maximum(), 0);
        if (Case.Chars == 64)
            Shot(QStringLiteral("FiscalizationInfo64"));
    }
}

// The cut follows the model's parameter 35; the feed of 8 lines comes either way.
TEST_F(TFiscalizationPages, CutOnlyWhenTheModelHasACutter)
{
    Register();
    auto *Info = Page<TfmFiscalizationInfo>();
    for (const bool HasCutter : {true, false}) {
        SCOPED_TRACE(HasCutter ? "cutter" : "no cutter");
        VirtualBench().EditRegister(Kkt, [HasCutter](TVirtualRegister &R) { R.Model.Params[35] = HasCutter; });
        const int TapeBefore = int(VirtualBench().Tape(Kkt).size());
        Click(Info, "btnPrintReceipt");
        const QStringList Printed = VirtualBench().Tape(Kkt).mid(TapeBefore);
        const QStringList Report = MemoLines(Info);
        ASSERT_EQ(Printed.size(), Report.size() + 8 + (HasCutter ? 1 : 0));
        EXPECT_EQ(Printed.mid(0, Report.size()), Report);
        EXPECT_EQ(Printed.mid(Report.size(), 8), QStringList(8, QString()));
        EXPECT_EQ(Printed.last() == TapePartialCut, HasCutter);
        ExpectDisconnected();
    }
}

// The exchange-state texts for 3 unsent documents and for none, on show and on refresh.
TEST_F(TFiscalizationPages, ExchangeStateTexts)
{
    auto *State = Page<TfmOFDExchangeState>();
    VirtualBench().SetUnsent(Kkt, 3);
    Display(State);
    EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join(u'\n').toStdString();
    EXPECT_EQ(Text<QLabel>(State, "lblInfo"), QStringLiteral("Кол-во неотправленных документов в ОФД: 3\r\n"
                                                             "Проверьте настройки соединения с Интернет"));
    ExpectDisconnected();
    Shot(QStringLiteral("OFDExchangeState"));

    VirtualBench().SetUnsent(Kkt, 0);
    Click(State, "btnRefresh");
    EXPECT_EQ(Text<QLabel>(State, "lblInfo"),
              QStringLiteral("Все документы успешно отправлены в ОФД\r\nНажмите \"Далее\""));
    ExpectDisconnected();
    Shot(QStringLiteral("OFDExchangeStateSent"));

    // It does not wait for the documents to be sent.
    VirtualBench().SetUnsent(Kkt, 3);
    Click(State, "btnRefresh");
    ClickNext();
    EXPECT_EQ(Controller().CurrentPage, Page<TfmFinalMessage>());
}

// A refused registration keeps the wizard on the confirmation page with the driver's message,
// cancels the report, stores nothing, and "Далее >" runs it again.
TEST_F(TFiscalizationPages, FailedRegistrationStaysAndRunsAgain)
{
    auto *Before = Page<TfmFiscalizationBefore>();
    Display(Before);
    const TRegParams Kept = Controller().RegParams;
    VirtualBench().ClearLog();
    VirtualBench().InjectFault(QStringLiteral("FNBuildRegistrationReport"), 17, true, FaultText);
    ClickNext();
    ExpectDriverError(17);
    EXPECT_EQ(Controller().CurrentPage, Before);
    EXPECT_EQ(VirtualBench().Log().filter(QStringLiteral("FNCancelDocument")).size(), 1);
    EXPECT_EQ(VirtualBench().FiscalStorage(Kkt).State, TFNState::NotRegistered);
    EXPECT_EQ(Controller().RegParams.FNSerial, Kept.FNSerial);
    EXPECT_EQ(Controller().RegParams.DocNumber, Kept.DocNumber);

    Dialogs.Clear();
    ClickNext();
    EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join(u'\n').toStdString();
    EXPECT_EQ(Controller().CurrentPage, Page<TfmFiscalizationInfo>());
    EXPECT_EQ(VirtualBench().FiscalStorage(Kkt).State, TFNState::Registered);
}

// A driver failure in a show handler or a button of the result and exchange-state pages:
// the driver's message, the register disconnected, the page and the parameters as they were.
TEST_F(TFiscalizationPages, DriverFailuresLeaveThePagesAsTheyWere)
{
    Register();
    auto *Info = Page<TfmFiscalizationInfo>();
    auto *State = Page<TfmOFDExchangeState>();
    VirtualBench().SetUnsent(Kkt, 3);
    Display(State);
    const QString StateText = Text<QLabel>(State, "lblInfo");

    struct TCase
    {
        const char *Method;
        TParamPage *Page;
        const char *Button; // nullptr: the show handler
    };
    const TCase Cases[] = {
        {"FNGetFiscalizationResult", Info, nullptr}, {"GetFontMetrics", Info, nullptr},
        {"FeedDocument", Info, "btnPrintReceipt"},   {"ReadModelParamValue", Info, "btnPrintReceipt"},
        {"FNGetInfoExchangeStatus", State, nullptr}, {"FNGetInfoExchangeStatus", State, "btnRefresh"},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Method << " " << (Case.Button ? Case.Button : "show"));
        if (Case.Button)
            Display(Case.Page);
        // Values that a read of the register would overwrite.
        Controller().RegParams.DocNumber = -1;
        Controller().RegParams.FNSerial = QStringLiteral("прежний");
        Controller().RegParams.DateTime = QDateTime();
        const TRegParams Kept = Controller().RegParams;
        const QString Memo = MemoOf(Info)->toPlainText();
        Dialogs.Clear();
        VirtualBench().ClearLog();
        TVirtualFault Fault;
        Fault.Method = QLatin1String(Case.Method);
        Fault.Code = 2;
        Fault.Description = FaultText;
        if (Fault.Method == QLatin1String("ReadModelParamValue"))
            Fault.Param = 35;
        VirtualBench().InjectFault(Fault);
        if (Case.Button) {
            Click(Case.Page, Case.Button);
        } else {
            Display(Case.Page);
        }
        ExpectDriverError(2);
        VirtualBench().ClearFaults();
        EXPECT_EQ(MemoOf(Info)->toPlainText(), Memo);
        EXPECT_EQ(Text<QLabel>(State, "lblInfo"), StateText);
        EXPECT_EQ(Controller().RegParams.DocNumber, Kept.DocNumber);
        EXPECT_EQ(Controller().RegParams.FNSerial, Kept.FNSerial);
        EXPECT_EQ(Controller().RegParams.DateTime, Kept.DateTime);
    }
}

// The registration is done when the result page reads it back: a failure of any of those reads
// keeps the parameters, offers "Повторить" (printing and saving wait), and the retry reads only
// what failed, then shows the report a clean read gives.
TEST_F(TFiscalizationPages, FailedReadOfTheResultIsRepeatedWithTheRetryButton)
{
    Register();
    auto *Info = Page<TfmFiscalizationInfo>();
    auto *Retry = Info->findChild<QPushButton *>(QStringLiteral("btnRetry"));
    ASSERT_TRUE(Retry);
    EXPECT_FALSE(Retry->isVisible());
    const TRegParams Entered = Controller().RegParams;
    VirtualBench().ClearLog();
    Display(Info);
    const QList<TVirtualLogEntry> Clean = VirtualBench().LogEntries();
    const QStringList CleanReport = MemoLines(Info);
    const TRegParams CleanParams = Controller().RegParams;
    ASSERT_EQ(Clean.first().Method, "WaitForPrinting");

    QStringList Seen;
    for (qsizetype I = 0; I < Clean.size(); ++I) {
        const TVirtualLogEntry &Read = Clean[I];
        if (Read.Method == QLatin1String("Disconnect") || Seen.contains(Read.Text()))
            continue;
        Seen.append(Read.Text());
        SCOPED_TRACE(Read.Text().toStdString());
        Controller().RegParams = Entered;
        Dialogs.Clear();
        VirtualBench().ClearLog();
        VirtualBench().InjectFault(FaultAt(Read, 2, FaultText));
        Display(Info);
        ExpectDriverError(2);
        VirtualBench().ClearFaults();
        EXPECT_TRUE(Retry->isVisible());
        EXPECT_FALSE(Info->findChild<QPushButton *>(QStringLiteral("btnPrintReceipt"))->isEnabled());
        EXPECT_FALSE(Info->findChild<QPushButton *>(QStringLiteral("btnSave"))->isEnabled());
        EXPECT_TRUE(Text<QLabel>(Info, "lbl1").contains(QStringLiteral("Нажмите \"Повторить\"")));
        EXPECT_EQ(Controller().RegParams.DocNumber, Entered.DocNumber);
        EXPECT_EQ(Controller().RegParams.FNSerial, Entered.FNSerial);
        if (Read.Method == QLatin1String("GetFontMetrics"))
            Shot(QStringLiteral("FiscalizationInfo-Retry"));

        // A read of the register's printer that failed after the result was read repeats alone.
        const bool ResultRead = Read.Method == QLatin1String("GetFontMetrics");
        Dialogs.Clear();
        VirtualBench().ClearLog();
        Click(Info, "btnRetry");
        EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join(u'\n').toStdString();
        EXPECT_FALSE(Retry->isVisible());
        EXPECT_EQ(VirtualBench().Log().filter(QStringLiteral("FNGetFiscalizationResult")).size(), ResultRead ? 0 : 1);
        EXPECT_EQ(MemoLines(Info), CleanReport);
        EXPECT_EQ(Controller().RegParams.DocNumber, CleanParams.DocNumber);
        EXPECT_EQ(Controller().RegParams.FNSerial, CleanParams.FNSerial);
        EXPECT_TRUE(Info->findChild<QPushButton *>(QStringLiteral("btnPrintReceipt"))->isEnabled());
        ExpectDisconnected();
    }
    EXPECT_GE(Seen.size(), 10);
}

namespace {

// The text of a PDF file as pdftotext gives it, keeping the layout: one text line a line,
// pages separated by form feeds.
QString PopplerOutput(const QString &AProgram, QStringList AArguments)
{
    QProcess Process;
    Process.start(AProgram, AArguments);
    if (!Process.waitForFinished(60000) || Process.exitStatus() != QProcess::NormalExit || Process.exitCode() != 0)
        return u'<' + AProgram + QStringLiteral(": ") + Process.errorString()
               + QString::fromUtf8(Process.readAllStandardError()) + u'>';
    return QString::fromUtf8(Process.readAllStandardOutput());
}

// The pages of a PDF file as lines of text. Each word of pdftotext's word boxes goes to the
// column its position gives on the grid of the fixed-width font; a gap of n line steps gives
// n - 1 empty lines.
QList<QStringList> PdfPages(const QString &AFileName)
{
    const QString Html =
        PopplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), AFileName, QStringLiteral("-")});
    static const QRegularExpression WordRe(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">(.*?)</word>)re"));
    QList<QStringList> Pages;
    for (const QString &PageHtml : Html.split(QStringLiteral("<page "), Qt::SkipEmptyParts).mid(1)) {
        struct TWord
        {
            double X, Y;
            QString Text;
        };
        QList<TWord> Words;
        double CharWidth = 0;
        double Left = 1e9;
        for (auto It = WordRe.globalMatch(PageHtml); It.hasNext();) {
            const auto M = It.next();
            QString Text = M.captured(4);
            Text.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
                .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            const double X = M.captured(1).toDouble();
            CharWidth = qMax(CharWidth, (M.captured(3).toDouble() - X) / Text.size());
            Left = qMin(Left, X);
            Words.append({X, M.captured(2).toDouble(), Text});
        }
        std::stable_sort(Words.begin(), Words.end(),
                         [](const TWord &A, const TWord &B) { return qAbs(A.Y - B.Y) > 0.5 ? A.Y < B.Y : A.X < B.X; });
        QStringList Lines;
        QList<double> Tops;
        for (const TWord &W : std::as_const(Words)) {
            if (Tops.isEmpty() || qAbs(W.Y - Tops.last()) > 0.5) {
                Lines.append(QString());
                Tops.append(W.Y);
            }
            const int Column = qRound((W.X - Left) / CharWidth);
            QString &Line = Lines.last();
            Line = Line.leftJustified(Column, u' ') + W.Text;
        }
        // The line step: the most frequent distance between neighbouring lines.
        QMap<int, int> Steps;
        for (qsizetype I = 1; I < Tops.size(); ++I)
            ++Steps[qRound((Tops[I] - Tops[I - 1]) * 10)];
        int Step = 0;
        for (auto It = Steps.cbegin(); It != Steps.cend(); ++It)
            if (!Step || It.value() > Steps.value(Step))
                Step = It.key();
        QStringList WithGaps;
        for (qsizetype I = 0; I < Lines.size(); ++I) {
            if (I > 0 && Step > 0)
                for (int Gap = qRound((Tops[I] - Tops[I - 1]) * 10 / Step); Gap > 1; --Gap)
                    WithGaps.append(QString());
            WithGaps.append(Lines[I]);
        }
        Pages.append(WithGaps);
    }
    return Pages;
}

// The fonts and the page size of a PDF file.
QString PdfFonts(const QString &AFileName)
{
    return PopplerOutput(QStringLiteral("pdffonts"), {AFileName});
}

QString PdfInfo(const QString &AFileName)
{
    return PopplerOutput(QStringLiteral("pdfinfo"), {AFileName});
}

} // namespace

// The report for the client, as a PDF and on the computer's printer: the same lines as the
// page shows, in a fixed-width font, under a header with the model, the serial number and the
// registration's date, with the page number at the foot. A cancelled dialog writes nothing.
TEST_F(TFiscalizationPages, ReportAsPdfAndOnThePrinter)
{
    Register();
    Controller().KKTName = QStringLiteral("Касса-100Ф");
    auto *Info = Page<TfmFiscalizationInfo>();
    Shot(QStringLiteral("FiscalizationInfoPdf"));
    const QStringList Report = MemoLines(Info);
    const QString Date =
        VirtualBench().FiscalStorage(Kkt).Documents.last().DateTime.toString(QStringLiteral("dd.MM.yyyy"));
    const QString Header = QStringLiteral("Касса-100Ф, зав. номер ") + KktSerial;
    struct TCase
    {
        const char *Button;
        bool Printer;
        bool Cancel;
    };
    const TCase Cases[] = {
        {"btnSavePDF", false, false},
        {"btnSavePDF", false, true},
        {"btnPrint", true, false},
        {"btnPrint", true, true},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Button << (Case.Cancel ? ", cancelled" : ""));
        Dialogs.Clear();
        const int TapeBefore = int(VirtualBench().Tape(Kkt).size());
        QTemporaryDir Dir;
        const QString FileName = Dir.filePath(QStringLiteral("Fiscalization.pdf"));
        const QString Answer = Case.Cancel ? QString() : FileName;
        if (Case.Printer)
            Dialogs.QueuePrinterFile(Answer);
        else
            Dialogs.QueueFileName(Answer);
        Click(Info, Case.Button);
        EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join(u'\n').toStdString();
        if (Case.Printer) {
            EXPECT_EQ(Dialogs.PrintRequests(), QStringList{QStringLiteral("Печать отчета о регистрации")});
        } else {
            ASSERT_EQ(Dialogs.FileRequests().size(), 1);
            EXPECT_EQ(Dialogs.FileRequests().last().DefaultName,
                      QStringLiteral("Отчет о регистрации ") + KktSerial + u' ' + Date + QStringLiteral(".pdf"));
            EXPECT_EQ(Dialogs.FileRequests().last().Filter, QStringLiteral("*.pdf (*.pdf);;*.* (*.*)"));
        }
        // The register's printer has nothing to do with it.
        EXPECT_EQ(VirtualBench().Tape(Kkt).size(), TapeBefore);
        if (Case.Cancel) {
            EXPECT_FALSE(QFile::exists(FileName));
            continue;
        }
        if (!Case.Printer) {
            // Beside the screenshots, to look at.
            QFile::remove(QStringLiteral("/tmp/shots/Fiscalization.pdf"));
            QFile::copy(FileName, QStringLiteral("/tmp/shots/Fiscalization.pdf"));
        }
        const QList<QStringList> Pages = PdfPages(FileName);
        ASSERT_EQ(Pages.size(), 1);
        const QStringList &Lines = Pages.first();
        ASSERT_GE(Lines.size(), Report.size() + 2) << Lines.join(u'\n').toStdString();
        EXPECT_TRUE(Lines.first().startsWith(Header)) << Lines.first().toStdString();
        EXPECT_TRUE(Lines.first().endsWith(Date)) << Lines.first().toStdString();
        EXPECT_EQ(Lines.last().trimmed(), QStringLiteral("Страница 1 из 1"));
        // Line for line as the page shows them, blanks included.
        const qsizetype First = Lines.indexOf(Report.first());
        ASSERT_GE(First, 1) << Lines.join(u'\n').toStdString();
        EXPECT_EQ(Lines.mid(First, Report.size()), Report);
        const QString Fonts = PdfFonts(FileName);
        EXPECT_TRUE(Fonts.contains(QStringLiteral("Mono"))) << Fonts.toStdString();
        EXPECT_TRUE(PdfInfo(FileName).contains(QStringLiteral("(A4)"))) << PdfInfo(FileName).toStdString();
    }
}

// A long report runs over several pages, each with the header and its number, every line once
// and in order.
TEST_F(TFiscalizationPages, LongReportPdfRunsOverPages)
{
    QStringList Long;
    for (int I = 1; I <= 130; ++I)
        Long.append(QStringLiteral("Строка %1").arg(I, 3, 10, QLatin1Char('0')).leftJustified(40, u'.') + u'|');
    QTemporaryDir Dir;
    const QString FileName = Dir.filePath(QStringLiteral("long.pdf"));
    WriteReportPdf(FileName, TReportHeader{QStringLiteral("Касса-5"), QStringLiteral("77"), QDate(2018, 3, 5)}, Long);
    const QList<QStringList> Pages = PdfPages(FileName);
    ASSERT_GE(Pages.size(), 3);
    QStringList Body;
    for (int Page = 0; Page < Pages.size(); ++Page) {
        const QStringList &Lines = Pages[Page];
        ASSERT_GE(Lines.size(), 2);
        EXPECT_TRUE(Lines.first().startsWith(QStringLiteral("Касса-5, зав. номер 77"))) << Lines.first().toStdString();
        EXPECT_TRUE(Lines.first().endsWith(QStringLiteral("05.03.2018"))) << Lines.first().toStdString();
        EXPECT_EQ(Lines.last().trimmed(), QStringLiteral("Страница %1 из %2").arg(Page + 1).arg(Pages.size()));
        for (const QString &Line : Lines.mid(1, Lines.size() - 2))
            if (!Line.trimmed().isEmpty())
                Body.append(Line);
    }
    EXPECT_EQ(Body, Long);
}

namespace {
struct TWordBox
{
    QRectF Box; // in points from the page's top left
    QString Text;
};

// The words of each page of a PDF file with their boxes, as pdftotext gives them.
QList<QList<TWordBox>> PdfWordBoxes(const QString &AFileName)
{
    const QString Html =
        PopplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), AFileName, QStringLiteral("-")});
    static const QRegularExpression WordRe(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>)re"));
    QList<QList<TWordBox>> Pages;
    for (const QString &PageHtml : Html.split(QStringLiteral("<page "), Qt::SkipEmptyParts).mid(1)) {
        QList<TWordBox> Words;
        for (auto It = WordRe.globalMatch(PageHtml); It.hasNext();) {
            const auto M = It.next();
            Words.append({QRectF(QPointF(M.captured(1).toDouble(), M.captured(2).toDouble()),
                                 QPointF(M.captured(3).toDouble(), M.captured(4).toDouble())),
                          M.captured(5)});
        }
        Pages.append(Words);
    }
    return Pages;
}

// Every page of a PDF file as a grey picture at 72 dpi (one pixel a point), by pdftoppm.
QList<QImage> RenderedPdfPages(const QString &AFileName)
{
    QTemporaryDir Dir;
    const QString Prefix = Dir.filePath(QStringLiteral("page"));
    PopplerOutput(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("72"), AFileName, Prefix});
    QList<QImage> Pages;
    for (const QString &Name : QDir(Dir.path()).entryList({QStringLiteral("page-*.pgm")}, QDir::Files, QDir::Name))
        Pages.append(QImage(QDir(Dir.path()).filePath(Name)));
    return Pages;
}
} // namespace

// The PDF is a document for the client: PDF/A-1b with its fonts embedded, title, author (the
// program) and subject; a header that never overlaps, also with the longest model name, the
// title wrapping and the date on a line of its own; no text outside the printable area on any
// page, looked at as pictures.
TEST(ReportPdf, ADocumentForTheClient)
{
    QStringList Long;
    for (int I = 1; I <= 130; ++I)
        Long.append(QStringLiteral("Строка %1").arg(I, 3, 10, QLatin1Char('0')).leftJustified(46, u'.') + u'|');
    // Longer than a register's description field holds, in words and in one piece.
    const QString LongModel = QStringLiteral("Касса-100Ф Расширенная модель для торговых залов с выносным дисплеем "
                                             "покупателя, денежным ящиком и сканером штрихкодов серии ПРО-2");
    const QString OneWord = QString(150, u'Ж');
    // One body line longer than the smallest font fits goes on over the next line.
    const QString Wide = QString(200, u'ш');
    struct TCase
    {
        const char *Name;
        TReportHeader Header;
        QStringList Lines;
        bool DateOwnLine;
    };
    const TCase Cases[] = {
        {"short model, short report",
         {QStringLiteral("Касса-5"), QStringLiteral("77"), QDate(2018, 3, 5)},
         Long.mid(0, 10),
         false},
        {"the longest model, 130 lines", {LongModel, QStringLiteral("0012345678"), QDate(2018, 3, 5)}, Long, true},
        {"a re-registration, a model of one long word",
         {OneWord, QStringLiteral("0012345678"), QDate(2019, 12, 31), false},
         Long.mid(0, 20) + QStringList{Wide},
         true},
    };
    // A4 with margins of 20 mm left, 15 mm right, top and bottom, in points.
    const QRectF Printable(QPointF(20 / 25.4 * 72, 15 / 25.4 * 72),
                           QPointF((210 - 15) / 25.4 * 72, (297 - 15) / 25.4 * 72));
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QTemporaryDir Dir;
        const QString FileName = Dir.filePath(ReportPdfFileName(Case.Header));
        WriteReportPdf(FileName, Case.Header, Case.Lines);
        // Beside the screenshots, to look at.
        const QString Shown = QStringLiteral("/tmp/shots/%1.pdf").arg(QString::fromUtf8(Case.Name));
        QFile::remove(Shown);
        QFile::copy(FileName, Shown);

        const QString Info = PdfInfo(FileName);
        const QString Document = Case.Header.FirstTime ? QStringLiteral("Отчет о регистрации ККТ")
                                                       : QStringLiteral("Отчет о перерегистрации ККТ");
        const QString Title = Document + QStringLiteral(": ") + ReportHeaderTitle(Case.Header);
        for (const QString &Line : QStringList{QStringLiteral("Title:           ") + Title,
                                               QStringLiteral("Author:          ") + TfmMain::BaseCaption(),
                                               QStringLiteral("Subject:         ") + Document + QStringLiteral(" от ")
                                                   + Case.Header.Date.toString(QStringLiteral("dd.MM.yyyy"))
                                                   + QStringLiteral(": ") + ReportHeaderTitle(Case.Header),
                                               QStringLiteral("Creator:         ") + TfmMain::BaseCaption(),
                                               QStringLiteral("PDF version:     1.4")})
            EXPECT_TRUE(Info.contains(Line + u'\n')) << Line.toStdString() << "\n" << Info.toStdString();
        const QString Meta = PopplerOutput(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), FileName});
        EXPECT_TRUE(Meta.contains(QStringLiteral("<pdfaid:part>1</pdfaid:part>"))) << Meta.toStdString();
        EXPECT_TRUE(Meta.contains(QStringLiteral("<pdfaid:conformance>B</pdfaid:conformance>")));
        EXPECT_TRUE(Meta.contains(QStringLiteral("<dc:creator><rdf:Seq><rdf:li>") + TfmMain::BaseCaption()));
        // Every font embedded: the "emb" column says yes on every font's row.
        const QStringList FontRows = PdfFonts(FileName).split(u'\n', Qt::SkipEmptyParts).mid(2);
        ASSERT_FALSE(FontRows.isEmpty());
        for (const QString &Row : FontRows)
            EXPECT_TRUE(
                Row.contains(QRegularExpression(QStringLiteral(R"(\s+yes\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+$)"))))
                << Row.toStdString();

        // The pages as pictures: as many as the document says, white outside the printable area
        // (a pixel of tolerance for the smoothing of the rule's ends).
        const QList<QImage> Pictures = RenderedPdfPages(FileName);
        const QList<QList<TWordBox>> Words = PdfWordBoxes(FileName);
        ASSERT_FALSE(Pictures.isEmpty());
        EXPECT_TRUE(Info.contains(QStringLiteral("Pages:           %1\n").arg(Pictures.size()))) << Info.toStdString();
        ASSERT_EQ(Words.size(), Pictures.size());
        const QRect Inside = Printable.toAlignedRect().adjusted(-1, -1, 1, 1);
        for (qsizetype Page = 0; Page < Pictures.size(); ++Page) {
            SCOPED_TRACE(testing::Message() << "page " << Page + 1);
            const QImage &Picture = Pictures[Page];
            ASSERT_EQ(Picture.size(), QSize(595, 842));
            int Outside = 0;
            for (int Y = 0; Y < Picture.height(); ++Y)
                for (int X = 0; X < Picture.width(); ++X)
                    if (!Inside.contains(X, Y) && qGray(Picture.pixel(X, Y)) != 255)
                        ++Outside;
            EXPECT_EQ(Outside, 0);
            // Every word inside the printable area and no two words on top of each other.
            const QList<TWordBox> &Boxes = Words[Page];
            for (qsizetype I = 0; I < Boxes.size(); ++I) {
                EXPECT_TRUE(Printable.adjusted(-0.5, -0.5, 0.5, 0.5).contains(Boxes[I].Box))
                    << Boxes[I].Text.toStdString();
                for (qsizetype J = I + 1; J < Boxes.size(); ++J) {
                    const QRectF Common = Boxes[I].Box.intersected(Boxes[J].Box);
                    EXPECT_FALSE(Common.width() > 0.5 && Common.height() > 0.5)
                        << Boxes[I].Text.toStdString() << " / " << Boxes[J].Text.toStdString();
                }
            }
        }
        // The header: the date on the title's line, or below the title's last line.
        const QList<QStringList> Pages = PdfPages(FileName);
        const QString DateText = Case.Header.Date.toString(QStringLiteral("dd.MM.yyyy"));
        ASSERT_FALSE(Pages.first().isEmpty());
        if (Case.DateOwnLine) {
            const qsizetype DateLine =
                Pages.first().indexOf(QRegularExpression(QStringLiteral("^\\s*") + DateText + u'$'));
            EXPECT_GE(DateLine, 2) << Pages.first().join(u'\n').toStdString();
            // The title's lines together give the title (a word wider than a line is broken).
            EXPECT_EQ(Pages.first().mid(0, DateLine).join(QString()).remove(u' '),
                      ReportHeaderTitle(Case.Header).remove(u' '));
        } else {
            EXPECT_TRUE(Pages.first().first().startsWith(ReportHeaderTitle(Case.Header)));
            EXPECT_TRUE(Pages.first().first().endsWith(DateText));
        }
        EXPECT_EQ(Pages.last().last().trimmed(), QStringLiteral("Страница %1 из %1").arg(Pages.size()));
        // Every line of the report on the pages, in order.
        const QString All = [&] {
            QStringList Body;
            for (const QStringList &P : Pages)
                Body += P;
            return Body.join(u'\n');
        }();
        qsizetype From = 0;
        for (const QString &Line : Case.Lines) {
            if (Line == Wide)
                continue;
            const qsizetype At = All.indexOf(Line, From);
            EXPECT_GE(At, 0) << Line.toStdString();
            From = qMax(From, At);
        }
    }
}

// The register's clock on the confirmation page: no warning while it agrees with the
// computer's to 5 minutes; otherwise both times and a button that sets the register's clock
// from the computer's, which the register refuses for a time before its last document.
TEST_F(TFiscalizationPages, RegisterClockBeforeTheRegistration)
{
    struct TCase
    {
        const char *Name;
        qint64 OffsetSecs; // the register's clock against the computer's
        bool Registered;   // a registration made at that clock comes first
        bool Warning;
        bool SetRefused;
    };
    const TCase Cases[] = {
        {"equal", 0, false, false, false},
        {"4 minutes ahead", 4 * 60, false, false, false},
        {"4 minutes behind", -4 * 60, false, false, false},
        {"10 minutes ahead", 10 * 60, false, true, false},
        {"3 hours behind", -3 * 3600, false, true, false},
        {"behind, after a registration", -2 * 86400, true, true, false},
        {"ahead, before the last document", 2 * 86400, true, true, true},
    };
    static const QRegularExpression TimesRe(QStringLiteral(
        "^Внимание! Время ККТ отличается от времени компьютера более чем на 5 минут.\\n"
        "ККТ: (\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d), "
        "компьютер: (\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d)$"));
    const auto Parse = [](const QString &AText) {
        return QDateTime::fromString(AText, QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    };
    // Within a few seconds: the clocks run on while the test does.
    const auto Near = [](const QDateTime &A, const QDateTime &B) { return qAbs(A.secsTo(B)) <= 30; };

    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TearDown();
        SetUp();
        VirtualBench().EditRegister(Kkt, [&](TVirtualRegister &R) { R.ClockOffset = Case.OffsetSecs * 1000; });
        if (Case.Registered) {
            Register();
            FillParams(false, false);
        }
        auto *Before = Page<TfmFiscalizationBefore>();
        Display(Before);
        auto *Panel = Before->findChild<QWidget *>(QStringLiteral("pnlClock"));
        ASSERT_TRUE(Panel);
        EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join(u'\n').toStdString();
        ExpectDisconnected();
        EXPECT_EQ(Panel->isVisible(), Case.Warning);
        if (!Case.Warning) {
            // The page as it always was: the preview down to the page's bottom margin.
            EXPECT_EQ(MemoOf(Before)->geometry(), QRect(8, 32, Before->width() - 16, Before->height() - 40));
            continue;
        }
        const QRegularExpressionMatch M = TimesRe.match(Text<QLabel>(Before, "lblClock"));
        ASSERT_TRUE(M.hasMatch()) << Text<QLabel>(Before, "lblClock").toStdString();
        EXPECT_TRUE(Near(Parse(M.captured(1)), VirtualBench().RegisterDateTime(Kkt))) << M.captured(1).toStdString();
        EXPECT_TRUE(Near(Parse(M.captured(2)), QDateTime::currentDateTime())) << M.captured(2).toStdString();
        EXPECT_TRUE(Near(Parse(M.captured(1)).addSecs(-Case.OffsetSecs), Parse(M.captured(2))));
        EXPECT_LE(MemoOf(Before)->geometry().bottom(), Panel->geometry().top());
        if (Case.OffsetSecs == 10 * 60)
            Shot(QStringLiteral("FiscalizationBeforeClock"));

        VirtualBench().ClearLog();
        Click(Before, "btnSetClock");
        EXPECT_EQ(VirtualBench().Log().filter(QStringLiteral("SetDateTime")).size(), 1);
        ExpectDisconnected();
        if (Case.SetRefused) {
            ASSERT_EQ(Dialogs.Errors().size(), 1);
            // The refusal names the storage's last document and what to check.
            static const QRegularExpression RefusalRe(QStringLiteral(
                "^Ошибка 172, Дата и время раньше последнего документа ФН\r\n"
                "Последний документ ФН: (\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d)\\.\r\n"
                "Время ККТ нельзя установить раньше последнего документа\\. Проверьте часы компьютера \\(сейчас "
                "на нем (\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d)\\): дата, время и часовой пояс\\.$"));
            const QRegularExpressionMatch R = RefusalRe.match(Dialogs.Errors().first());
            ASSERT_TRUE(R.hasMatch()) << Dialogs.Errors().first().toStdString();
            EXPECT_EQ(Parse(R.captured(1)), VirtualBench().FiscalStorage(Kkt).Documents.last().DateTime);
            EXPECT_TRUE(Near(Parse(R.captured(2)), QDateTime::currentDateTime()));
            EXPECT_EQ(VirtualBench().Register(Kkt).ClockOffset, Case.OffsetSecs * 1000);
            EXPECT_TRUE(Panel->isVisible());
            continue;
        }
        EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join(u'\n').toStdString();
        EXPECT_TRUE(Near(VirtualBench().RegisterDateTime(Kkt), QDateTime::currentDateTime()));
        // The panel says what was set, and Enter goes on with "Далее >".
        EXPECT_TRUE(Panel->isVisible());
        const QString Set = Text<QLabel>(Before, "lblClock");
        ASSERT_TRUE(Set.startsWith(QStringLiteral("Время ККТ установлено: "))) << Set.toStdString();
        EXPECT_TRUE(Near(Parse(Set.mid(23)), QDateTime::currentDateTime())) << Set.toStdString();
        EXPECT_FALSE(Before->findChild<QWidget *>(QStringLiteral("btnSetClock"))->isVisible());
        EXPECT_EQ(Window->focusWidget(), NextButton(*Window));
        if (Case.OffsetSecs == 10 * 60)
            Shot(QStringLiteral("FiscalizationBeforeClockSet"));
        // The registration's document carries the corrected clock.
        ClickNext();
        ASSERT_EQ(Controller().CurrentPage, Page<TfmFiscalizationInfo>()) << Dialogs.Errors().join(u'\n').toStdString();
        EXPECT_TRUE(Near(VirtualBench().FiscalStorage(Kkt).Documents.last().DateTime, QDateTime::currentDateTime()));
    }
}

// A clock that cannot be read is told on the page; the registration still goes ahead.
TEST_F(TFiscalizationPages, UnreadableRegisterClock)
{
    VirtualBench().InjectFault(QStringLiteral("ReadDateTime"), 200, true, FaultText);
    auto *Before = Page<TfmFiscalizationBefore>();
    Display(Before);
    EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join(u'\n').toStdString();
    EXPECT_TRUE(Before->findChild<QWidget *>(QStringLiteral("pnlClock"))->isVisible());
    EXPECT_EQ(Text<QLabel>(Before, "lblClock"),
              QStringLiteral("Внимание! Не удалось прочитать время ККТ: Ошибка 200, ") + FaultText);
    ExpectDisconnected();
    ClickNext();
    EXPECT_EQ(Controller().CurrentPage, Page<TfmFiscalizationInfo>()) << Dialogs.Errors().join(u'\n').toStdString();
}
