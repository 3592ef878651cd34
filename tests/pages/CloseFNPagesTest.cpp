// The archive-closing pages: the check of unsent messages and the closing itself, with the
// closing report file of the exchange mode, against the virtual register.
#include "controller/untController.h"
#include "core/Dialogs.h"
#include "device/untDriver.h"
#include "emulator/VirtualBench.h"
#include "pages/fmuCheckStatusBeforeCloseFN.h"
#include "pages/fmuCloseFN.h"
#include "pages/fmuSelectWorkType.h"
#include "support/FileData.h"
#include "support/PageTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// The bench's register that the walk over TCP reaches.
const QString Kkt = QStringLiteral("kkt2");
// Rows count from zero, so this is the fourth entry of the work-type list. The tests choose it by
// position: an item inserted above it makes ChooseClosing land on another page and fail its own
// assertion.
const int ClosingItem = 3;

// Compared character for character with the label, so the space after the line break belongs to
// the text.
const QString AllSentText =
    QStringLiteral("Все сообщения отправлены в ОФД.\r\n Нажмите \"Далее\" для закрытия архива ФН");

// With the date and time of the first unsent document when the storage gives it.
QString UnsentText(int ACount, const QDateTime &AFirst = QDateTime())
{
    QString Text = QStringLiteral("Внимание! Есть неотправленные сообщения для ОФД (") + QString::number(ACount)
                   + QStringLiteral(" шт.)\r\nЗакрытие архива ФН невозможно.");
    // An invalid date, which is also the default argument, adds no third line. With 2 and 5 March
    // 2018 14:07:42 the line ends in "05.03.2018 14:07", the seconds being dropped.
    if (AFirst.isValid())
        Text += QStringLiteral("\r\nПервый неотправленный документ: ")
                + AFirst.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    return Text;
}

// The colour comes from the label's palette, so the red or black a page has set can be checked
// without looking at pixels.
QColor TextColour(const QLabel *ALabel)
{
    return ALabel->palette().color(QPalette::WindowText);
}

// Fixture for both closing pages. The helpers follow the wizard: OpenAtWorkType, ChooseClosing
// (OpenAtCheck does both), then EnterClosing. Merely showing the last page sends the closing
// command, so faults, the clock and the cleared log must be set before EnterClosing. The helpers
// return void because ASSERT_ macros need it; a failed ASSERT_ leaves only the helper, and the
// test body goes on.
class TCloseFNPages : public TPageTest
{
protected:
    void SetUp() override
    {
        TPageTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test tries to save
        // reports into a folder that was not created.
        ASSERT_TRUE(Dir.isValid());
        VirtualBench().SetFNState(Kkt, TFNState::Registered);
        // Unsent documents stay unsent until a test says otherwise.
        VirtualBench().EditRegister(Kkt, [](TVirtualRegister &R) { R.Network.OfdReachable = false; });
    }

    void OpenAtWorkType(bool AQ9)
    {
        OpenWindow();
        // The mode is set before the walk, so the pages entered afterwards already find it.
        Controller().Q9Mode = AQ9;
        ASSERT_TRUE(WalkToWorkType(*Window));
    }
    // "Закрытие архива ФН" on the work-type page.
    void ChooseClosing()
    {
        Control<QListWidget>("listBox")->setCurrentRow(ClosingItem);
        ClickNext();
        ASSERT_TRUE(IsShown(*Window, &TfmCheckStatusBeforeCloseFN::staticMetaObject));
    }
    void OpenAtCheck(bool AQ9 = false)
    {
        OpenAtWorkType(AQ9);
        ChooseClosing();
    }
    // On from the check page to the closing page, which closes the archive.
    void EnterClosing()
    {
        // The check page lets the user on only with nothing unsent. Asserting it first tells a
        // blocked page from a failed page change.
        ASSERT_TRUE(NextButton(*Window)->isEnabled());
        ClickNext();
        ASSERT_TRUE(IsShown(*Window, &TfmCloseFN::staticMetaObject));
    }

    // Controls are looked up by object name at the moment of use and not cached, because some
    // tests close and reopen the window within one body and old pointers would dangle.
    QLabel *OFDStatus() { return Control<QLabel>(Page<TfmCheckStatusBeforeCloseFN>(), "lblOFDStatus"); }
    QPushButton *UpdateButton() { return Control<QPushButton>(Page<TfmCheckStatusBeforeCloseFN>(), "btnUpdataState"); }
    TfmCloseFN *ClosePage() { return Page<TfmCloseFN>(); }
    QLabel *CloseStatus() { return FindControl<QLabel>(*ClosePage(), "lblStatus"); }
    QPushButton *SaveQ9Button() { return FindControl<QPushButton>(*ClosePage(), "btnSaveQ9"); }
    QStringList DirFiles() const { return QDir(Dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot); }

    // Holds the saved reports; the folder and its contents are removed when the fixture is
    // destroyed.
    QTemporaryDir Dir;
};
} // namespace

TEST_F(TCloseFNPages, UnsentMessagesDecideWhetherTheArchiveMayBeClosed)
{
    // The order takes the page through blocked, allowed, blocked and allowed again, so both
    // directions of the change are seen. The first count is met on entering the page, the others
    // through the refresh button.
    const int Counts[] = {3, 0, 1, 0};
    bool First = true;
    for (const int Count : Counts) {
        SCOPED_TRACE(Count);
        VirtualBench().SetUnsent(Kkt, Count);
        if (First) {
            OpenAtCheck();
        } else {
            // Nothing refreshes the state by itself.
            const QString Before = OFDStatus()->text();
            // Pending events get their chance to run, so a refresh hidden in a queued call would
            // show up as a changed label although nobody pressed the button.
            QCoreApplication::processEvents();
            EXPECT_EQ(OFDStatus()->text(), Before);
            VirtualBench().ClearLog();
            Click(UpdateButton());
        }
        First = false;
        EXPECT_EQ(NextButton(*Window)->isEnabled(), Count == 0);
        // The expected date is read from the bench, so the text follows whatever the storage
        // holds; UnsentText leaves the line out if that date is invalid.
        EXPECT_EQ(OFDStatus()->text(),
                  Count == 0 ? AllSentText : UnsentText(Count, VirtualBench().FiscalStorage(Kkt).FirstUnsent));
        EXPECT_EQ(TextColour(OFDStatus()), Count == 0 ? QColor(Qt::black) : QColor(Qt::red));
        const QStringList Log = VirtualBench().Log();
        // Guards the index Size - 2 below. On the first pass the log also holds the walk to the
        // page, which is why its tail is compared and not the whole of it.
        ASSERT_GE(Log.size(), 2);
        // The exchange status is the last command before the link is closed.
        EXPECT_EQ(Log.at(Log.size() - 2), "FNGetInfoExchangeStatus");
        EXPECT_EQ(Log.last(), "Disconnect");
        if (Count == 3)
            SaveShot(*Window, QStringLiteral("CheckStatusBeforeCloseFN-Unsent"));
    }
    SaveShot(*Window, QStringLiteral("CheckStatusBeforeCloseFN"));
    EXPECT_TRUE(Dialogs.Messages().isEmpty());
    // Checking reads the register and changes nothing: the storage is still open for work after
    // four checks.
    EXPECT_EQ(VirtualBench().FiscalStorage(Kkt).State, TFNState::Registered);
}

// Before the closing: how many documents wait and since when, as the storage tells it.
TEST_F(TCloseFNPages, FirstUnsentDocumentBeforeTheClosing)
{
    struct TCase
    {
        int Unsent;
        QDateTime First;
        QString Text;
    };
    const QDateTime March(QDate(2018, 3, 5), QTime(14, 7, 42));
    // The date lines are written out by hand instead of being passed to UnsentText, so a wrong
    // format in the helper cannot hide one in the page. 40 days before 5 March 2018 is 24 January:
    // 5 days reach 28 February, 28 more 31 January, and 7 more the 24th.
    const TCase Cases[] = {
        {2, March, UnsentText(2) + QStringLiteral("\r\nПервый неотправленный документ: 05.03.2018 14:07")},
        {5, March.addDays(-40), UnsentText(5) + QStringLiteral("\r\nПервый неотправленный документ: 24.01.2018 14:07")},
        // A storage that tells no date: the count alone.
        {1, QDateTime(), UnsentText(1)},
        {0, QDateTime(), AllSentText},
    };
    bool First = true;
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Text.toStdString());
        // Count and date are set in one edit, so the case alone decides which date, if any, goes
        // with the count.
        VirtualBench().EditRegister(Kkt, [&](TVirtualRegister &R) {
            R.FN.Unsent = Case.Unsent;
            R.FN.FirstUnsent = Case.First;
        });
        if (First)
            OpenAtCheck();
        else
            Click(UpdateButton());
        First = false;
        EXPECT_EQ(OFDStatus()->text(), Case.Text);
        EXPECT_EQ(NextButton(*Window)->isEnabled(), Case.Unsent == 0);
        if (Case.Unsent == 5)
            SaveShot(*Window, QStringLiteral("CheckStatusBeforeCloseFN-FirstUnsent"));
    }
    EXPECT_TRUE(Dialogs.Messages().isEmpty());
}

TEST_F(TCloseFNPages, FailedStatusCheckShowsTheErrorAndNeverOpensTheWayOn)
{
    // The walk stops one page early, because entering the check page already sends the query and
    // the fault has to be in place by then.
    OpenAtWorkType(false);
    // Nothing is unsent, so a disabled "Далее" below can come from the failed query alone and not
    // from waiting documents.
    VirtualBench().SetUnsent(Kkt, 0);
    VirtualBench().InjectFault(QStringLiteral("FNGetInfoExchangeStatus"), 1, true, QStringLiteral("Сбой обмена"));
    VirtualBench().ClearLog();
    ChooseClosing();
    // On entry the page gives no way on until the register has answered.
    EXPECT_EQ(Dialogs.Errors(), QStringList{QStringLiteral("Ошибка 1, Сбой обмена.")});
    EXPECT_FALSE(NextButton(*Window)->isEnabled());
    EXPECT_TRUE(OFDStatus()->text().isEmpty());
    EXPECT_EQ(VirtualBench().Log().last(), "Disconnect");

    // The fault hits a single call: this refresh succeeds without any step that removes it, and
    // the page recovers without being left.
    Click(UpdateButton());
    EXPECT_TRUE(NextButton(*Window)->isEnabled());
    EXPECT_EQ(OFDStatus()->text(), AllSentText);

    // A failed refresh keeps what the last answer showed.
    Dialogs.Clear();
    // Two documents now wait, so an answer that got through would have changed the text and
    // disabled "Далее". Both staying as they were shows that the failed call touched neither.
    VirtualBench().SetUnsent(Kkt, 2);
    VirtualBench().InjectFault(QStringLiteral("FNGetInfoExchangeStatus"), 1, true, QStringLiteral("Сбой обмена"));
    VirtualBench().ClearLog();
    Click(UpdateButton());
    EXPECT_EQ(Dialogs.Errors(), QStringList{QStringLiteral("Ошибка 1, Сбой обмена.")});
    EXPECT_TRUE(NextButton(*Window)->isEnabled());
    EXPECT_EQ(OFDStatus()->text(), AllSentText);
    // The link is closed on the failure path too.
    EXPECT_EQ(VirtualBench().Log().last(), "Disconnect");
    EXPECT_TRUE(IsShown(*Window, &TfmCheckStatusBeforeCloseFN::staticMetaObject));
}

TEST_F(TCloseFNPages, ClosingOutsideTheExchangeModeReadsNoTables)
{
    OpenAtCheck(false);
    VirtualBench().ClearLog();
    EnterClosing();
    // The trailing space is part of the text the page shows; the comparison is exact.
    EXPECT_EQ(CloseStatus()->text(), "Архив ФН успешно закрыт ");
    EXPECT_EQ(TextColour(CloseStatus()), QColor(Qt::black));
    EXPECT_FALSE(SaveQ9Button()->isVisible());
    // The whole log is compared, so one extra read of a table or document outside the exchange
    // mode fails the test.
    EXPECT_EQ(VirtualBench().Log(), (QStringList{"FNCloseFiscalMode", "Disconnect"}));
    const TVirtualFiscalStorage FN = VirtualBench().FiscalStorage(Kkt);
    EXPECT_EQ(FN.State, TFNState::ArchiveClosed);
    // Calling last() on an empty list is not allowed, hence the fatal check first.
    ASSERT_FALSE(FN.Documents.isEmpty());
    EXPECT_EQ(FN.Documents.last().Kind, TVirtualDocument::CloseArchive);
    EXPECT_TRUE(Dialogs.Messages().isEmpty());

    ClickNext();
    EXPECT_TRUE(IsShown(*Window, &TfmSelectWorkType::staticMetaObject));
}

TEST_F(TCloseFNPages, ExchangeModeOffersTheClosingReportFile)
{
    // RealTable turns table number 18 into the number this register uses for it; the values below
    // must be written there for the page to find them.
    const int Table = VirtualBench().Register(Kkt).RealTable(18);
    // Spaces, a tab and a line break surround several values on purpose: the report must show them
    // trimmed, "0123456789  " as "0123456789", while the quotation marks inside a name stay.
    const struct
    {
        int Field;
        QString Value;
    } Fields[] = {
        {1, QStringLiteral("0123456789  ")},
        {2, QStringLiteral(" 7707083893")},
        {3, QStringLiteral("0000000001029375\t")},
        {4, QStringLiteral("9999078900001234 ")},
        {7, QStringLiteral("  ООО \"Ромашка\" ")},
        {8, QStringLiteral("Кассир Иванова И. И.\r\n")},
        {9, QStringLiteral("г. Москва, ул. Лесная, д. 5")},
        {14, QStringLiteral("Магазин \"Лес\"")},
    };
    for (const auto &F : Fields)
        VirtualBench().SetTableValue(Kkt, Table, 1, F.Field, F.Value);
    VirtualBench().SetTableValue(Kkt, 10, 1, 4, 1); // ФФД 1.0 in this model's place
    VirtualBench().EditRegister(Kkt, [](TVirtualRegister &R) { R.FN.Shift = 7; });

    OpenAtCheck(true);
    // The clock is set before the closing because the closing document takes its time from it, and
    // that time goes into both the report and the suggested file name.
    VirtualBench().SetCurrentDateTime(QDateTime(QDate(2018, 3, 5), QTime(14, 7, 0)));
    VirtualBench().ClearLog();
    EnterClosing();
    EXPECT_EQ(CloseStatus()->text(), "Архив ФН успешно закрыт ");
    ASSERT_TRUE(SaveQ9Button()->isVisible());
    EXPECT_TRUE(Dialogs.Messages().isEmpty());
    SaveShot(*Window, QStringLiteral("CloseFN"));

    const TVirtualFiscalStorage FN = VirtualBench().FiscalStorage(Kkt);
    ASSERT_EQ(FN.State, TFNState::ArchiveClosed);
    const TVirtualDocument Doc = FN.Documents.last();
    ASSERT_EQ(Doc.Kind, TVirtualDocument::CloseArchive);
    // Compared to the minute; the seconds in the expected report come from the document itself, so
    // the test does not depend on their value.
    ASSERT_EQ(Doc.DateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm")), "2018-03-05 14:07");
    const QStringList Log = VirtualBench().Log();
    // The closing comes before any read for the report. The closing document is then fetched by
    // its number.
    EXPECT_EQ(Log.first(), "FNCloseFiscalMode");
    EXPECT_TRUE(Log.contains(QStringLiteral("FNFindDocument D=") + QString::number(Doc.Number)))
        << Log.join('\n').toStdString();
    EXPECT_EQ(Log.last(), "Disconnect");

    // Cancelled: nothing written.
    Dialogs.QueueCancel();
    // The dialog's answer has to be queued before the click, since the click opens the dialog and
    // takes the answer at once.
    Click(SaveQ9Button());
    ASSERT_EQ(Dialogs.FileRequests().size(), 1);
    const TScriptedDialogs::TFileRequest Request = Dialogs.FileRequests().first();
    EXPECT_TRUE(Request.Save);
    // The name carries the trimmed serial number, then the closing document's date as yyMMdd and
    // time as HHmm: 5 March 2018 14:07 gives 180305_1407.
    EXPECT_EQ(Request.DefaultName, "Отчет о закрытии архива 78_0123456789_180305_1407_arc.txt");
    EXPECT_EQ(Request.DefaultSuffix, "txt");
    EXPECT_TRUE(Request.Filter.contains(QStringLiteral("*.txt")));
    EXPECT_TRUE(DirFiles().isEmpty());

    const QString Path = Dir.filePath(QStringLiteral("arc.txt"));
    Dialogs.QueueFileName(Path);
    Click(SaveQ9Button());
    // Line order and labels are fixed, CR LF stands between the lines and also after the last one,
    // and the cashier's missing tax number leaves its label with nothing after it. Number, time
    // and fiscal sign are taken from the bench's closing document.
    const QString Expected =
        QStringList{
            "Отчёт о закрытии архива",
            QString(37, u'='),
            "Тип документа: 3",
            "наименование пользователя: ООО \"Ромашка\"",
            "адрес: г. Москва, ул. Лесная, д. 5",
            "место расчетов: Магазин \"Лес\"",
            "ИНН пользователя: 7707083893",
            "рег. номер ККТ: 0000000001029375",
            "зав. номер ККТ: 0123456789",
            "версия ФФД: 1",
            "номер смены: 7",
            "кассир: Кассир Иванова И. И.",
            "ИНН кассира: ",
            "зав. номер ФН: 9999078900001234",
            "дата, время: " + Doc.DateTime.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
            "порядковый номер ФД: " + QString::number(Doc.Number),
            "ФП документа: " + Doc.FiscalSign,
        }
            .join(QStringLiteral("\r\n"))
        + QStringLiteral("\r\n");
    EXPECT_EQ(Cp1251FileText(Path), Expected);
    // The expected text was built from this same sign, so an empty one would have matched an empty
    // line unnoticed.
    EXPECT_FALSE(Doc.FiscalSign.isEmpty());
    EXPECT_TRUE(Dialogs.Messages().isEmpty());

    // A file that cannot be written: a clear message, nothing left behind.
    Dialogs.QueueFileName(Dir.filePath(QStringLiteral("нет такой папки/arc.txt")));
    Click(SaveQ9Button());
    ASSERT_EQ(Dialogs.Errors().size(), 1);
    EXPECT_FALSE(Dialogs.Errors().first().isEmpty());
    // Only the file saved earlier is there: the failed save left no partial file, and the page
    // stays open for another try.
    EXPECT_EQ(DirFiles(), QStringList{QStringLiteral("arc.txt")});
    EXPECT_TRUE(IsShown(*Window, &TfmCloseFN::staticMetaObject));
}

// A model older than the place of settlement still gets its closing report, with that line empty.
TEST_F(TCloseFNPages, ExchangeModeOnAModelWithoutThePlaceOfSettlement)
{
    // The replacement keeps the name, address, password, storage and network of the old register,
    // so the walk still reaches it and finds the state SetUp prepared; what differs is the model
    // and the serial number.
    const TVirtualRegister Old = VirtualBench().Register(Kkt);
    TVirtualRegister R = MakeVirtualRegister(Kkt, VirtualModelNoOFD);
    R.TcpAddress = Old.TcpAddress;
    R.TcpPort = Old.TcpPort;
    R.AdminPassword = Old.AdminPassword;
    R.FN = Old.FN;
    R.Network = Old.Network;
    R.Serial = QStringLiteral("0123456789");
    VirtualBench().AddRegister(R);

    OpenAtCheck(true);
    EnterClosing();
    EXPECT_EQ(CloseStatus()->text(), "Архив ФН успешно закрыт ");
    // A field the model does not have is no failure: no error box appears and the report is still
    // offered.
    EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join(u'\n').toStdString();
    EXPECT_TRUE(SaveQ9Button()->isVisible());
    EXPECT_EQ(ClosePage()->Q9Params().PayPlace, "");
    EXPECT_EQ(ClosePage()->Q9Params().KKTSerial, "0123456789");
    // A valid time shows that the closing document was read although the place of settlement could
    // not be.
    EXPECT_TRUE(ClosePage()->Q9Params().DateTime.isValid());
}

// After the closing, a failure of any read for the report: the archive stays closed, the page
// keeps what was read, "Повторить" reads again from the failed read only (never closing
// again), and the report saved then is the one a clean closing gives.
TEST_F(TCloseFNPages, FailedReadAfterTheClosingIsRepeatedAloneAndTheReportIsKept)
{
    // Closing cannot be undone, so each pass needs a new bench. That drops what SetUp arranged,
    // and the storage state and the unreachable network are set again. The clock and table values
    // are the same in each pass, otherwise the reports could not be compared. Clearing the log
    // last makes the closing command its entry 0.
    const auto Prepare = [this] {
        CloseWindow();
        FreshBench();
        VirtualBench().SetFNState(Kkt, TFNState::Registered);
        VirtualBench().EditRegister(Kkt, [](TVirtualRegister &R) {
            R.Network.OfdReachable = false;
            R.FN.Shift = 7;
        });
        const int Table = VirtualBench().Register(Kkt).RealTable(18);
        VirtualBench().SetTableValue(Kkt, Table, 1, 1, QStringLiteral("0123456789"));
        VirtualBench().SetTableValue(Kkt, Table, 1, 4, QStringLiteral("9999078900001234"));
        VirtualBench().SetTableValue(Kkt, Table, 1, 7, QStringLiteral("ООО Ромашка"));
        OpenAtCheck(true);
        VirtualBench().SetCurrentDateTime(QDateTime(QDate(2018, 3, 5), QTime(14, 7, 0)));
        VirtualBench().ClearLog();
    };
    const auto SaveReport = [this](const QString &AName) {
        const QString Path = Dir.filePath(AName);
        Dialogs.QueueFileName(Path);
        Click(SaveQ9Button());
        return Cp1251FileText(Path);
    };

    // A clean closing: the reads it makes and the report it gives.
    Prepare();
    EnterClosing();
    ASSERT_TRUE(SaveQ9Button()->isVisible());
    // A copy of the log, so it outlives the benches that Prepare replaces. Entry 0 is the closing
    // itself, which is why the loop starts at 1.
    const QList<TVirtualLogEntry> Clean = VirtualBench().LogEntries();
    ASSERT_EQ(Clean.first().Method, "FNCloseFiscalMode");
    const QString CleanReport = SaveReport(QStringLiteral("clean.txt"));
    ASSERT_TRUE(CleanReport.contains(QStringLiteral("наименование пользователя: ООО Ромашка\r\n")));

    QStringList Seen;
    for (qsizetype I = 1; I < Clean.size(); ++I) {
        const TVirtualLogEntry &Read = Clean[I];
        if (Read.Method == QLatin1String("Disconnect") || Seen.contains(Read.Text()))
            continue;
        Seen.append(Read.Text());
        SCOPED_TRACE(Read.Text().toStdString());
        Prepare();
        // Injected after Prepare, because the walk to the check page could otherwise run into the
        // fault before the closing starts.
        VirtualBench().InjectFault(FaultAt(Read, 8, QStringLiteral("Сбой чтения")));
        Dialogs.Clear();
        EnterClosing();
        EXPECT_EQ(CloseStatus()->text(), "Архив ФН успешно закрыт ");
        EXPECT_EQ(Dialogs.Errors(), QStringList{QStringLiteral("Ошибка 8, Сбой чтения.")});
        EXPECT_EQ(VirtualBench().Log().last(), "Disconnect");
        EXPECT_EQ(VirtualBench().FiscalStorage(Kkt).State, TFNState::ArchiveClosed);
        // An incomplete report cannot be saved; the retry button is offered in its place.
        EXPECT_FALSE(SaveQ9Button()->isVisible());
        auto *Retry = FindControl<QPushButton>(*ClosePage(), "btnRetry");
        ASSERT_TRUE(Retry->isVisible());
        EXPECT_TRUE(FindControl<QLabel>(*ClosePage(), "lblRetry")->isVisible());
        if (Read.Text() == Clean.last().Text() || I == 1)
            SaveShot(*Window, QStringLiteral("CloseFN-Retry"));

        const QStringList Failed = VirtualBench().Log();
        ASSERT_GE(Failed.size(), 2);
        // The failed read stands right before "Disconnect", so the page gave up at once and did
        // not go on to the later reads.
        ASSERT_EQ(Failed[Failed.size() - 2], Read.Text());
        VirtualBench().ClearLog();
        Dialogs.Clear();
        Click(Retry);
        EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join(u'\n').toStdString();
        // The rest of the clean closing's reads, from the one that failed (or the call before it
        // that the failed one needs: the table number, the document number); nothing before.
        const QStringList Retried = VirtualBench().Log();
        // With 15 entries in the clean log, say, and a failure at I = 5, the retry makes 15 - 5 =
        // 10 calls, or 11 when it starts one call earlier.
        EXPECT_TRUE(Retried.size() == Clean.size() - I || Retried.size() == Clean.size() - I + 1)
            << Retried.join(u'\n').toStdString();
        QStringList CleanTail;
        // The tail starts where a run of that length would begin in the clean log: for 11 calls
        // out of 15 at J = 4. The retry must then match it call by call.
        for (qsizetype J = Clean.size() - Retried.size(); J < Clean.size(); ++J)
            CleanTail.append(Clean[J].Text());
        EXPECT_EQ(Retried, CleanTail);
        EXPECT_FALSE(Retry->isVisible());
        ASSERT_TRUE(SaveQ9Button()->isVisible());
        // Equal text means that the values read before the failure were kept and those read
        // afterwards were added, with none lost or mixed up.
        EXPECT_EQ(SaveReport(QStringLiteral("retried.txt")), CleanReport);
    }
    // Without a lower limit the test would still pass if the page made hardly any reads and the
    // loop had little to try.
    EXPECT_GE(Seen.size(), 11);
}

// A later visit, in the same run or after the program was started again, recognises the
// storage whose archive is closed: no failure shown, and in the exchange mode the report of
// the closing document is offered again. A closing refused for another reason is shown red.
TEST_F(TCloseFNPages, LaterVisitRecognisesTheClosedArchiveAndStillOffersTheReport)
{
    struct TCase
    {
        const char *Name;
        bool Q9;
        bool Restarted;
    };
    for (const TCase Case : {TCase{"same run", true, false}, TCase{"program started again", true, true},
                             TCase{"outside the exchange mode", false, false}}) {
        SCOPED_TRACE(Case.Name);
        CloseWindow();
        FreshBench();
        VirtualBench().SetFNState(Kkt, TFNState::Registered);
        OpenAtCheck(Case.Q9);
        EnterClosing();
        QString FirstReport;
        // Outside the exchange mode no report exists, so FirstReport stays empty and is not
        // compared later.
        if (Case.Q9) {
            ASSERT_TRUE(SaveQ9Button()->isVisible());
            Dialogs.QueueFileName(Dir.filePath(QStringLiteral("first.txt")));
            Click(SaveQ9Button());
            FirstReport = Cp1251FileText(Dir.filePath(QStringLiteral("first.txt")));
        }
        // Remembered to show later that the second, refused closing adds no document to the
        // storage.
        const int Documents = int(VirtualBench().FiscalStorage(Kkt).Documents.size());
        // The closing document itself waits for the ОФД until it is sent.
        VirtualBench().SetUnsent(Kkt, 0);
        // A restart is imitated by dropping the window, driver and controller while the bench
        // lives on. Whatever the page then knows about the closed archive must come from the
        // register.
        if (Case.Restarted) {
            CloseWindow();
            FreeDriver();
            ResetController();
            OpenAtCheck(Case.Q9);
        } else {
            ClickPrev();
            ASSERT_TRUE(IsShown(*Window, &TfmCheckStatusBeforeCloseFN::staticMetaObject));
        }
        VirtualBench().ClearLog();
        Dialogs.Clear();
        EnterClosing();
        const QStringList Log = VirtualBench().Log();
        ASSERT_GE(Log.size(), 3);
        // The refused closing is followed by a status query, and its answer lets the page tell an
        // archive already closed from a real failure.
        EXPECT_EQ(Log.mid(0, 2), (QStringList{"FNCloseFiscalMode", "FNGetStatus"}));
        // The register did return an error code; the page turns it into a calm black message and
        // shows no error box.
        EXPECT_NE(VirtualBench().LogEntries().first().Result, 0);
        EXPECT_EQ(Log.last(), "Disconnect");
        EXPECT_EQ(CloseStatus()->text(), QStringLiteral("Архив ФН уже закрыт"));
        EXPECT_EQ(TextColour(CloseStatus()), QColor(Qt::black));
        EXPECT_TRUE(Dialogs.Messages().isEmpty()) << Dialogs.Errors().join(u'\n').toStdString();
        EXPECT_EQ(VirtualBench().FiscalStorage(Kkt).Documents.size(), Documents);
        EXPECT_EQ(SaveQ9Button()->isVisible(), Case.Q9);
        if (Case.Q9) {
            Dialogs.QueueFileName(Dir.filePath(QStringLiteral("again.txt")));
            Click(SaveQ9Button());
            // The same text as before: the second report describes the original closing, not the
            // moment of this visit.
            EXPECT_EQ(Cp1251FileText(Dir.filePath(QStringLiteral("again.txt"))), FirstReport);
            if (Case.Restarted)
                SaveShot(*Window, QStringLiteral("CloseFN-ClosedBefore"));
        }
        ASSERT_TRUE(NextButton(*Window)->isEnabled());
        ClickNext();
        EXPECT_TRUE(IsShown(*Window, &TfmSelectWorkType::staticMetaObject));
    }
}

TEST_F(TCloseFNPages, RefusedClosingIsShownInRed)
{
    // An open shift makes the register refuse the closing while the archive is still open, so the
    // status query cannot explain the refusal away.
    VirtualBench().EditRegister(Kkt, [](TVirtualRegister &R) { R.FN.ShiftOpen = true; });
    // The exchange mode is on, so the missing save button below is due to the refusal and not to
    // the mode.
    OpenAtCheck(true);
    VirtualBench().ClearLog();
    EnterClosing();
    const QList<TVirtualLogEntry> Entries = VirtualBench().LogEntries();
    // After the status query the page stops: without a closing there is no report to read.
    ASSERT_EQ(VirtualBench().Log(), (QStringList{"FNCloseFiscalMode", "FNGetStatus", "Disconnect"}));
    // The code is taken from the log instead of being written here, so the expected text follows
    // what the bench answered.
    const int Code = Entries.first().Result;
    EXPECT_NE(Code, 0);
    EXPECT_EQ(CloseStatus()->text(), QStringLiteral("Ошибка при закрытии архива ФН: ") + QString::number(Code)
                                         + QStringLiteral(", ") + VirtualCodeDescription(Code));
    EXPECT_EQ(TextColour(CloseStatus()), QColor(Qt::red));
    EXPECT_FALSE(SaveQ9Button()->isVisible());
    // Retrying is for reads after a successful closing; a refused closing does not offer it.
    EXPECT_FALSE(FindControl<QPushButton>(*ClosePage(), "btnRetry")->isVisible());
    EXPECT_TRUE(Dialogs.Messages().isEmpty());
    EXPECT_EQ(VirtualBench().FiscalStorage(Kkt).State, TFNState::Registered);
    SaveShot(*Window, QStringLiteral("CloseFN-Failed"));

    // A refusal does not trap the user: the wizard still leads back to the choice of work.
    ASSERT_TRUE(NextButton(*Window)->isEnabled());
    ClickNext();
    EXPECT_TRUE(IsShown(*Window, &TfmSelectWorkType::staticMetaObject));
}

TEST_F(TCloseFNPages, StatusIsBlackAgainAfterAFailureInRed)
{
    OpenAtCheck();
    // The fault is used up by the first closing, so the second visit below succeeds on the same
    // storage.
    VirtualBench().InjectFault(QStringLiteral("FNCloseFiscalMode"), 2, true, QStringLiteral("Неверное состояние ФН"));
    EnterClosing();
    EXPECT_EQ(CloseStatus()->text(), QStringLiteral("Ошибка при закрытии архива ФН: 2, Неверное состояние ФН"));
    EXPECT_EQ(TextColour(CloseStatus()), QColor(Qt::red));

    // Stepping back and on again enters the closing page a second time in the same window; red
    // left over from the failure would show here.
    ClickPrev();
    ASSERT_TRUE(IsShown(*Window, &TfmCheckStatusBeforeCloseFN::staticMetaObject));
    EnterClosing();
    EXPECT_EQ(CloseStatus()->text(), QStringLiteral("Архив ФН успешно закрыт "));
    EXPECT_EQ(TextColour(CloseStatus()), QColor(Qt::black));
    EXPECT_EQ(VirtualBench().FiscalStorage(Kkt).State, TFNState::ArchiveClosed);
}
