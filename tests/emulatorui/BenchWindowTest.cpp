// The bench window beside the main window: one row a register with its state, its buttons and
// its paper tape; hidden and shown again where it stood.
#include "support/BenchData.h"
#include "support/PageTest.h"

#include "device/untDriver.h"
#include "emulator/VirtualRegister.h"
#include "emulatorui/VirtualPropertiesDialog.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

namespace {

const QString Kkt1 = QStringLiteral("kkt1");
const QString Kkt2 = QStringLiteral("kkt2");

class TBenchWindow : public TPageTest
{
public:
    void SetUp() override
    {
        TPageTest::SetUp();
        OpenWindow();
        OpenBenchWindow();
    }
    QString Text(const QString &AName) const { return BenchControl<QLabel>(AName)->text(); }
    // A driver object on kkt2 over TCP with the administrator password.
    static std::unique_ptr<TOrmel> Kkt2Driver()
    {
        auto D = CreateOrmel();
        D->SetPassword(30);
        D->SetConnectionType(6);
        D->SetComputerName(QStringLiteral("127.0.0.1"));
        D->SetTCPPort(7778);
        D->SetTCPConnectionTimeout(1000);
        return D;
    }
};

TEST_F(TBenchWindow, ARowARegisterBesideTheMainWindow)
{
    ASSERT_TRUE(Bench()->isVisible());
    EXPECT_EQ(Bench()->pos(), BenchWindowPlace(Window->frameGeometry(), Bench()->frameGeometry().size(),
                                               Window->screen()->availableGeometry())
                                  .Bench);

    auto D = Kkt2Driver();
    D->SetStringForPrinting(QStringLiteral("Пробная строка"));
    ASSERT_EQ(D->PrintString(), 0);
    D->Disconnect();
    struct TCase
    {
        QString Id;
        QString Model;
        QString Serial;
        QString Link;
    };
    const TCase Cases[] = {
        {Kkt1, VirtualBench().Register(Kkt1).Description, "не введен", "COM3, 115200"},
        {Kkt2, VirtualBench().Register(Kkt2).Description, VirtualBench().Register(Kkt2).Serial, "TCP 127.0.0.1:7778"},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Id.toStdString());
        EXPECT_EQ(BenchControl<QWidget>("gbRegister_" + Case.Id)->property("title").toString(), Case.Id);
        EXPECT_EQ(Text("lblModel_" + Case.Id), Case.Model);
        EXPECT_EQ(Text("lblSerial_" + Case.Id), Case.Serial);
        EXPECT_EQ(Text("lblLink_" + Case.Id), Case.Link);
        EXPECT_EQ(BenchState(Case.Id), "работает");
        EXPECT_EQ(BenchControl<QPushButton>("btnRestart_" + Case.Id)->text(), "Перезагрузить");
        EXPECT_EQ(BenchControl<QPushButton>("btnPower_" + Case.Id)->text(), "Выключить");
    }
    // The tape follows what the register prints, by itself.
    EXPECT_TRUE(WaitFor([&] {
        return BenchControl<QPlainTextEdit>("memTape_" + Kkt2)->toPlainText() == QStringLiteral("Пробная строка");
    }));
    EXPECT_TRUE(BenchControl<QPlainTextEdit>("memTape_" + Kkt1)->toPlainText().isEmpty());
    EXPECT_FALSE(SaveShot(*Bench(), QStringLiteral("VirtualBenchWindow")).isEmpty());
}

// Beside the main window where the screen has room, else both side by side, else at the
// screen's edge over the main window.
TEST(BenchWindowPlace, BesideTheMainWindow)
{
    struct TCase
    {
        QRect Screen;
        QRect Main;
        QPoint Bench;
        QPoint MainAt;
    };
    const QSize Bench(440, 490);
    const TCase Cases[] = {
        // Right of it.
        {QRect(0, 0, 1920, 1040), QRect(595, 275, 730, 490), QPoint(1333, 275), QPoint(595, 275)},
        // Left of it.
        {QRect(0, 0, 1920, 1040), QRect(1180, 100, 730, 490), QPoint(732, 100), QPoint(1180, 100)},
        // A 1366 x 768 screen: both moved to fit side by side.
        {QRect(0, 0, 1366, 728), QRect(318, 119, 730, 490), QPoint(832, 119), QPoint(94, 119)},
        // No room for both: at the screen's right edge.
        {QRect(0, 0, 800, 600), QRect(35, 55, 730, 490), QPoint(360, 55), QPoint(35, 55)},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Screen.width() << " " << Case.Main.x());
        const TBenchWindowPlace Place = BenchWindowPlace(Case.Main, Bench, Case.Screen);
        EXPECT_EQ(Place.Bench, Case.Bench);
        EXPECT_EQ(Place.Main, Case.MainAt);
    }
}

// Each state the window names, reached as at a bench, and the line back to "работает" by
// itself when the restart ends.
TEST_F(TBenchWindow, StateLinesThroughARestart)
{
    struct TCase
    {
        const char *What;
        std::function<void()> Act;
        QString Waiting;
    };
    const TCase Cases[] = {
        {"serial number",
         [] {
             VirtualBench().EditRegister(Kkt2, [](TVirtualRegister &R) { R.Serial.clear(); });
             auto D = Kkt2Driver();
             D->SetSerialNumber(QStringLiteral("0000000042"));
             ASSERT_EQ(D->SetSerialNumber(), 0);
             D->Disconnect();
         },
         "ждет перезагрузки: новый заводской номер"},
        {"network settings",
         [] {
             auto D = Kkt2Driver();
             D->SetTableNumber(21);
             D->SetRowNumber(1);
             D->SetFieldNumber(3);
             D->SetValueOfFieldInteger(1);
             ASSERT_EQ(D->WriteTable(), 0);
             D->Disconnect();
         },
         "ждет перезагрузки: новые настройки сети"},
        {"nothing waits", [] {}, "работает"},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.What);
        FreshBench();
        OpenWindow();
        OpenBenchWindow();
        Case.Act();
        ASSERT_TRUE(WaitFor([&] { return BenchState(Kkt2) == Case.Waiting; })) << BenchState(Kkt2).toStdString();
        EXPECT_EQ(BenchState(Kkt1), "работает");
        EXPECT_EQ(RestartInBenchWindow(Kkt2), Case.Waiting);
        EXPECT_EQ(VirtualBench().RegisterStatus(Kkt2), TVirtualRegisterStatus::Working);
    }
    EXPECT_EQ(Text("lblSerial_" + Kkt2), VirtualBench().Register(Kkt2).Serial);
}

TEST_F(TBenchWindow, ThePowerButton)
{
    // A restart of 250 ms: long enough to be seen under way.
    VirtualBench().SetTimeScale(0.05);
    auto *Power = BenchControl<QPushButton>("btnPower_" + Kkt1);
    Click(Power);
    EXPECT_EQ(BenchState(Kkt1), "выключен");
    EXPECT_EQ(Power->text(), "Включить");
    EXPECT_FALSE(BenchControl<QPushButton>("btnRestart_" + Kkt1)->isEnabled());
    // Off, it answers nothing.
    auto D = CreateOrmel();
    D->SetPassword(30);
    D->SetComNumber(3);
    D->SetBaudRate(6);
    D->SetTimeout(50);
    EXPECT_EQ(D->GetECRStatus(), -1);
    D->Disconnect();
    // On again, it starts as after a restart.
    Click(Power);
    EXPECT_EQ(BenchState(Kkt1), "перезагружается...");
    EXPECT_EQ(RestartInBenchWindow(Kkt1), "перезагружается...");
    EXPECT_EQ(Power->text(), "Выключить");
    EXPECT_TRUE(WaitFor([&] { return BenchState(Kkt1) == "работает"; }));
    EXPECT_EQ(D->GetECRStatus(), 0);
    D->Disconnect();
}

TEST_F(TBenchWindow, HiddenAndShownAgainWhereItStood)
{
    Bench()->move(40, 30);
    const QPoint Place = Bench()->pos();
    struct TCase
    {
        const char *How;
        std::function<void()> Toggle;
    };
    const TCase Cases[] = {
        {"shortcut in the main window", [&] { QTest::keySequence(Window.get(), TfmVirtualBench::ShortcutKey()); }},
        {"shortcut in the bench window", [&] { QTest::keySequence(Bench(), TfmVirtualBench::ShortcutKey()); }},
    };
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.How);
        Case.Toggle();
        EXPECT_FALSE(Bench()->isVisible());
        // Hidden, the shortcut still reaches it from the main window.
        QTest::keySequence(Window.get(), TfmVirtualBench::ShortcutKey());
        EXPECT_TRUE(Bench()->isVisible());
        EXPECT_EQ(Bench()->pos(), Place);
    }

    // From the driver-settings dialog.
    TVirtualOrmel D;
    TfmVirtualProperties Dialog(D, Window.get());
    auto *Shown = FindControl<QCheckBox>(Dialog, "chkBenchWindow");
    EXPECT_TRUE(Shown->isChecked());
    Click(Shown);
    EXPECT_FALSE(Bench()->isVisible());
    Click(Shown);
    EXPECT_TRUE(Bench()->isVisible());
    EXPECT_EQ(Bench()->pos(), Place);
    // Closing the main window takes the bench window along.
    Window->close();
    EXPECT_FALSE(Bench()->isVisible());
}

// The driver-settings dialog names the same states, and follows a restart to its end.
TEST_F(TBenchWindow, TheDriverSettingsListSaysTheSameStates)
{
    VirtualBench().EditRegister(Kkt2, [](TVirtualRegister &R) { R.Serial.clear(); });
    auto Wizard = Kkt2Driver();
    Wizard->SetSerialNumber(QStringLiteral("0000000042"));
    ASSERT_EQ(Wizard->SetSerialNumber(), 0);
    Wizard->Disconnect();

    TVirtualOrmel D;
    D.SetPassword(30);
    D.SetConnectionType(6);
    D.SetComputerName(QStringLiteral("127.0.0.1"));
    D.SetTCPPort(7778);
    // The wizard's driver on kkt2: the summary reads it.
    CreateAdminDriver();
    SetTCPConnection(*Driver, QStringLiteral("127.0.0.1"), 7778);
    TfmVirtualProperties Dialog(D, Window.get());
    auto *Registers = FindControl<QListWidget>(Dialog, "lvRegisters");
    auto *Summary = FindControl<QPlainTextEdit>(Dialog, "memSummary");
    const auto SerialLine = [&] { return Summary->toPlainText().split(u'\n').filter("Заводской номер").value(0); };
    EXPECT_EQ(SerialLine(), "Заводской номер: не введен (введен 0000000042, ждет перезагрузки ККТ)");
    const auto Line = [&](int ARow) { return Registers->item(ARow)->text().split(u'\n').value(1); };
    EXPECT_EQ(Line(0), "Состояние: работает");
    EXPECT_EQ(Line(1), "Состояние: ждет перезагрузки: новый заводской номер");
    Registers->setCurrentRow(1);
    Click(FindControl<QPushButton>(Dialog, "btnRestart"));
    EXPECT_EQ(Line(1), "Состояние: перезагружается...");
    EXPECT_TRUE(WaitFor([&] { return Line(1) == "Состояние: работает"; })) << Line(1).toStdString();
    // Read again once the restart is over: the number in force.
    EXPECT_TRUE(WaitFor([&] { return SerialLine() == "Заводской номер: 0000000042"; })) << SerialLine().toStdString();
    EXPECT_TRUE(WaitFor([&] { return BenchState(Kkt2) == "работает"; }));
}

} // namespace

namespace {

// The icon buttons of the main window are named to a screen reader by their tool tips, and
// the bench window's buttons say which register they act on.
TEST_F(TBenchWindow, AccessibleNames)
{
    struct TCase
    {
        QWidget *Button;
        QString Name;
    };
    const TCase Cases[] = {
        {HomeButton(*Window), "Вернуться в начало"},
        {SettingsButton(*Window), "Настройки драйвера"},
        {BenchControl<QWidget>("btnRestart_" + Kkt1), "Перезагрузить kkt1"},
        {BenchControl<QWidget>("btnPower_" + Kkt2), "Выключить kkt2"},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name.toStdString());
        QAccessibleInterface *Accessible = QAccessible::queryAccessibleInterface(Case.Button);
        ASSERT_NE(Accessible, nullptr);
        EXPECT_EQ(Accessible->text(QAccessible::Name), Case.Name);
        if (!Case.Button->toolTip().isEmpty()) {
            EXPECT_EQ(Case.Button->toolTip(), Case.Name);
        }
    }
}

} // namespace

namespace {

// The driver-settings dialog opened with its button is modal to the main window only: the
// bench window beside it takes a click meanwhile.
TEST_F(TBenchWindow, DriverSettingsDialogLeavesTheBenchWindowUsable)
{
    CreateAdminDriver();
    VirtualBench().SetPropertiesDialogEnabled(true);
    // A restart of 250 ms: still under way when the test looks.
    VirtualBench().SetTimeScale(0.05);
    bool Restarted = false;
    TPersonAtModal Person([&](QWidget *AModal) {
        EXPECT_TRUE(qobject_cast<TfmVirtualProperties *>(AModal));
        EXPECT_EQ(AModal->windowModality(), Qt::WindowModal);
        EXPECT_EQ(AModal->parentWidget(), Window.get());
        auto *Restart = BenchControl<QPushButton>("btnRestart_" + Kkt2);
        QWidget *Top = Restart->window();
        QTest::mouseClick(Top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          Restart->mapTo(Top, Restart->rect().center()));
        Restarted = VirtualBench().IsRestarting(Kkt2);
        static_cast<QDialog *>(AModal)->reject();
    });
    VirtualBench().ClearLog();
    Click(SettingsButton(*Window));
    VirtualBench().SetPropertiesDialogEnabled(false);
    ASSERT_TRUE(Person.Seen());
    EXPECT_TRUE(Restarted);
    EXPECT_EQ(VirtualBench().PropertiesDialogCalls(), 1);
}

} // namespace

namespace {

// At start-up the rows come one per turn of the event loop after the window: the window has its
// full size at once, and once every row is there it looks as one opened with all its rows.
TEST_F(TBenchWindow, RowsOnePerTurnEndAsAllAtOnce)
{
    const QSize AtOnceSize = Bench()->size();
    const QImage AtOnce = Bench()->grab().toImage();

    TfmVirtualBench *Opened = OpenVirtualBenchWindow(Window.get(), TBenchRows::OnePerTurn);
    ASSERT_EQ(Opened, Bench());
    EXPECT_TRUE(Opened->isVisible());
    EXPECT_EQ(Opened->size(), AtOnceSize);
    const auto RowShown = [&](const QString &AId) {
        return BenchControl<QWidget>("gbRegister_" + AId)->isVisible();
    };
    EXPECT_FALSE(RowShown(Kkt1));
    EXPECT_FALSE(RowShown(Kkt2));
    EXPECT_FALSE(Opened->AllRowsShown());
    // A turn of the event loop shows one row at most, in their order; hidden and shown again
    // meanwhile, the window still shows each once.
    const auto RowsShown = [&] { return int(RowShown(Kkt1)) + int(RowShown(Kkt2)); };
    int Shown = 0;
    for (int Turn = 0; Turn < 100 && !Opened->AllRowsShown(); ++Turn) {
        if (Turn == 1) {
            Opened->SetShown(false);
            Opened->SetShown(true);
        }
        QCoreApplication::processEvents();
        EXPECT_LE(RowsShown() - Shown, 1);
        Shown = RowsShown();
        EXPECT_TRUE(Shown == 0 || RowShown(Kkt1));
    }
    EXPECT_TRUE(Opened->AllRowsShown());
    EXPECT_EQ(RowsShown(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(Opened->grab().toImage(), AtOnce);
}

} // namespace
