// The network pages: link choice, the Ethernet, WiFi and RNDIS settings written into the
// register's tables (checked against the command log), and the LAN check pages.

#include "support/BenchData.h"
#include "support/PageTest.h"

#include "base/Exceptions.h"
#include "controller/untController.h"
#include "core/Dialogs.h"
#include "device/untDriver.h"
#include "emulator/VirtualBench.h"
#include "pages/BusyIndicator.h"
#include "pages/IPAddressEdit.h"
#include "pages/LanCheckPage.h"
#include "pages/fmuCheckEthernet.h"
#include "pages/fmuCheckRNDIS.h"
#include "pages/fmuEthernetParams.h"
#include "pages/fmuOFDExchangeState.h"
#include "pages/fmuRNDISParams.h"
#include "pages/fmuSelectNetType.h"
#include "pages/fmuWiFiParams.h"
#include "tasks/CheckLanWorkTask.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>

#include <functional>

namespace {

const QString Reg = QStringLiteral("kkt1"); // Касса-100Ф on COM3, where the driver points

// Each test runs the same round: Restart() builds a bench, a window and a driver, a page is filled
// and left with "Далее >", and the result is read from three places: the bench log, the texts
// Dialogs collected and the Controller() fields. The helpers below wrap those steps. The log is
// usually cleared just before the click under test, so that Writes() holds what that click wrote
// and nothing the page did while loading.
class NetworkPagesTest : public TPageTest
{
protected:
    void SetUp() override { Restart(); }

    // A fresh bench and wizard, the driver on the register of COM3.
    void Restart()
    {
        // Restart() also runs between the cases of a single test, so it begins by taking down the
        // window and the messages the case before has left.
        CloseWindow();
        Dialogs.Clear();
        FreshBench();
        OpenWindow();
        CreateAdminDriver();
        SetSerialConnection(*Driver, 3, 115200);
        // The user restarts the register when the settings page asks for it and waits until it
        // is up (here by moving the bench clock on: some tests run in real time).
        Dialogs.OnMessage([](const TShownMessage &AMessage) {
            // Other messages pass through without touching the bench. Moving the clock by
            // VirtualRestartMs right after the restart means the check started by the following
            // page finds the register up.
            if (AMessage.Text.contains(QStringLiteral("Перезагрузите устройство"))) {
                VirtualBench().RestartRegister(Reg);
                VirtualBench().AdvanceTime(VirtualRestartMs);
            }
        });
    }

    // "Далее >" as if ASource were the displayed page: its Next names the page to show.
    void StepFrom(TParamPage *ASource)
    {
        // The link choice page is driven without being displayed, so it is named as the current
        // page by hand. Without this the click would be handled by whatever page was current
        // before.
        Controller().CurrentPage = ASource;
        ClickNext();
    }
    // The Ethernet, WiFi or RNDIS page displayed through the link choice.
    TParamPage *OpenSettings(int ANetType)
    {
        // The row number doubles as the net type: 0 is Ethernet, 1 is WiFi, 2 is RNDIS. FormShow()
        // is called directly because nothing has navigated to the choice page, and it has to come
        // before the row is set since it selects a row itself.
        auto *Net = Page<TfmSelectNetType>();
        Net->FormShow();
        FindControl<QListWidget>(*Net, "listBox")->setCurrentRow(ANetType);
        StepFrom(Net);
        // This is whatever page is on screen after the click, which is why callers check it with
        // IsShown() before they use its controls.
        return ShownPage();
    }
    // The writes to the register since the log was last cleared.
    static QStringList Writes()
    {
        // The log order is kept, so comparing the result with a list checks the sequence of the
        // writes as well as their values.
        QStringList Result;
        for (const QString &Line : VirtualBench().Log(Reg))
            if (Line.startsWith(QLatin1String("WriteTable")))
                Result.append(Line);
        return Result;
    }
    static QString W(int ATable, int AField, const QString &AValue)
    {
        // Builds a line as the bench logs it, with the row fixed at 1: I(21, 4, 7780) gives
        // "WriteTable T=21 R=1 F=4 I=7780". The value is put in last, so a percent sign in it is
        // not taken for a placeholder.
        return QStringLiteral("WriteTable T=%1 R=1 F=%2 %3").arg(ATable).arg(AField).arg(AValue);
    }
    static QString I(int ATable, int AField, int AValue)
    {
        return W(ATable, AField, QStringLiteral("I=%1").arg(AValue));
    }
    static QString S(int ATable, int AField, const QString &AValue)
    {
        // String fields are logged with "S=" and integer fields with "I=", so choosing S() or I()
        // in an expected list also checks the type that was written.
        return W(ATable, AField, QStringLiteral("S=") + AValue);
    }
    // Table 16 keeps a wired address as four integer fields, one octet each: the address starts at
    // field 3, the gateway at 7, the mask at 11 and the DNS at 15. AOctets must hold at least four
    // numbers.
    static void SetWired(int AFirstField, const QList<int> &AOctets)
    {
        for (int K = 0; K < 4; ++K)
            VirtualBench().SetTableValue(Reg, 16, 1, AFirstField + K, AOctets[K]);
    }
    static int Value(int ATable, int AField) { return VirtualBench().TableValue(Reg, ATable, 1, AField).toInt(); }
    // The last call of any driver object (a Disconnect reaches no register).
    static QString LastCall() { return VirtualBench().Log().isEmpty() ? QString() : VirtualBench().Log().last(); }
    // The call after the last write: the link closed when the page's writes ended (a check
    // started by the next page may be talking to the register by now).
    static QString AfterLastWrite()
    {
        // The log of the whole bench is taken, not that of the register, because a Disconnect does
        // not appear in the latter. The result is empty when nothing was written or when the write
        // is the final entry.
        const QStringList Log = VirtualBench().Log();
        for (int N = Log.size() - 1; N >= 0; --N)
            if (Log[N].startsWith(QLatin1String("WriteTable")))
                return N + 1 < Log.size() ? Log[N + 1] : QString();
        return QString();
    }
    static void EditNetwork(const std::function<void(TVirtualNetwork &)> &AEdit)
    {
        // The edit receives just the network part of the register. It has to follow Restart(),
        // which replaces the bench and any earlier edit with it.
        VirtualBench().EditRegister(Reg, [&](TVirtualRegister &R) { AEdit(R.Network); });
    }
    // The check page displayed after the Ethernet (static address or DHCP) or RNDIS settings.
    TLanCheckPage *OpenCheck(int ANetType, const QString &AStatic)
    {
        OpenSettings(ANetType);
        // An empty AStatic leaves the DHCP switch as the page loaded it from the register, so the
        // DHCP cases depend on the state the fresh bench starts with.
        if (!AStatic.isEmpty()) {
            // The RNDIS page has no such check box, so findChild() gives null there and the step
            // is skipped. On the Ethernet page DHCP has to be switched off before typing, because
            // ipStatic is disabled while it is on.
            if (auto *DHCP = ShownPage()->findChild<QCheckBox *>(QStringLiteral("chkDHCP")))
                if (DHCP->isChecked())
                    Click(DHCP);
            Type("ipStatic", AStatic);
        }
        ClickNext();
        // Null when the page shown is not a check page, for instance when the settings page stayed
        // after an error. Callers assert on it first.
        return qobject_cast<TLanCheckPage *>(ShownPage());
    }
    QString Status() { return Control<QLabel>("lblStatus")->text(); }
    // The buttons serve as the sign of the end, because the page gives navigation back when the
    // check's completion has reached it, which can be later than the task's own state changes.
    bool CheckEnded() { return NavigationEnabled(true); }
    // What the page shows while its check runs.
    void ExpectRunning()
    {
        EXPECT_TRUE(NavigationEnabled(false));
        // Exactly one of the two buttons is enabled at a time: Stop while the check runs, Start
        // otherwise.
        EXPECT_FALSE(Control<QPushButton>("btnStart")->isEnabled());
        EXPECT_TRUE(Control<QPushButton>("btnStop")->isEnabled());
    }
    // ... and after it, whatever its outcome.
    void ExpectEnded()
    {
        EXPECT_TRUE(NavigationEnabled(true));
        EXPECT_TRUE(Control<QPushButton>("btnStart")->isEnabled());
        EXPECT_FALSE(Control<QPushButton>("btnStop")->isEnabled());
        EXPECT_FALSE(Control<TBusyIndicator>("gifProgress")->isVisible());
    }
    bool NavigationEnabled(bool AEnabled)
    {
        // All four buttons have to agree. With some on and some off both NavigationEnabled(true)
        // and NavigationEnabled(false) are false, so the two are not opposites and a half-switched
        // toolbar fails either expectation.
        return NextButton(*Window)->isEnabled() == AEnabled && PrevButton(*Window)->isEnabled() == AEnabled
               && HomeButton(*Window)->isEnabled() == AEnabled && SettingsButton(*Window)->isEnabled() == AEnabled;
    }
};

TEST_F(NetworkPagesTest, LinkChoiceNamesThePageAndTheRNDISFlag)
{
    auto *Net = Page<TfmSelectNetType>();
    auto *List = FindControl<QListWidget>(*Net, "listBox");
    Net->FormShow();
    // FormShow() preselects the first link, so "Далее" works without a click in the list.
    EXPECT_EQ(List->currentRow(), 0);
    // The list is centred horizontally, with the same integer division the page's position is
    // compared against.
    EXPECT_EQ(List->x(), (Net->width() - List->width()) / 2);

    struct TCase
    {
        // Expected in Controller().NetType as well, including -1 for no choice.
        int Row;
        TParamPageClass Next;
        bool IsRNDIS;
    };
    // RNDIS first, so that the choices after it show the flag cleared again.
    const TCase Cases[] = {{2, &TfmRNDISParams::staticMetaObject, true},
                           {0, &TfmEthernetParams::staticMetaObject, false},
                           {2, &TfmRNDISParams::staticMetaObject, true},
                           {1, &TfmWiFiParams::staticMetaObject, false},
                           {-1, nullptr, false}};
    for (const TCase &Case : Cases) {
        List->setCurrentRow(Case.Row);
        // A current row of -1 together with a cleared selection stands for a user who has chosen
        // nothing. Next() then names no page, stores -1 and leaves the RNDIS flag off.
        if (Case.Row < 0)
            List->clearSelection();
        // Reset so that the class compared below comes from this Next(). The last case follows
        // WiFi and expects null, which a class left from that case would spoil.
        Controller().NextPageClass = nullptr;
        Net->Next();
        EXPECT_EQ(Controller().NextPageClass, Case.Next) << Case.Row;
        EXPECT_EQ(Controller().NetType, Case.Row);
        EXPECT_EQ(Controller().IsRNDIS, Case.IsRNDIS) << Case.Row;
    }
}

TEST_F(NetworkPagesTest, EthernetWithDHCPWritesOnlyTheLinkAndLeavesTheAddressAlone)
{
    // Field 1 of table 16 is 0 for DHCP and 1 for a static address; the page shows the former as a
    // ticked chkDHCP.
    VirtualBench().SetTableValue(Reg, 16, 1, 1, 0);
    VirtualBench().SetTableValue(Reg, 21, 1, 4, 7780);
    // Easily recognised values that are found nowhere in the register, so the checks after the
    // click show whether the page has overwritten them.
    Controller().IP = QStringLiteral("1.2.3.4");
    Controller().TCPPort = 1234;

    OpenSettings(0);
    ASSERT_TRUE(IsShown(*Window, &TfmEthernetParams::staticMetaObject));
    EXPECT_TRUE(Control<QCheckBox>("chkDHCP")->isChecked());
    // With DHCP on the four address edits are disabled, while the port stays editable as it is
    // needed in both modes.
    for (const char *Name : {"ipStatic", "ipMask", "ipGateway", "ipDNS"})
        EXPECT_FALSE(Control<QWidget>(Name)->isEnabled()) << Name;
    EXPECT_TRUE(Control<QLineEdit>("edtTCPPort")->isEnabled());
    EXPECT_EQ(Control<QLineEdit>("edtTCPPort")->text(), QStringLiteral("7780"));
    // Filling the page opens the link for reading and has to close it again, before the user has
    // done anything.
    EXPECT_EQ(LastCall(), QStringLiteral("Disconnect"));

    VirtualBench().ClearLog();
    ClickNext();
    // The full sequence with DHCP: no octet of table 16 is touched, only its field 1. The port is
    // written even though it was not edited. Field 6 of table 21 is 0 here and 1 from the WiFi
    // page; field 9 is 1 only from the RNDIS page.
    EXPECT_EQ(Writes(), QStringList({I(21, 3, 1), I(21, 6, 0), I(16, 1, 0), I(21, 4, 7780), I(21, 9, 0)}));
    EXPECT_EQ(AfterLastWrite(), QStringLiteral("Disconnect"));
    EXPECT_TRUE(Controller().DHCP);
    EXPECT_EQ(Controller().IP, QStringLiteral("1.2.3.4"));
    // The register received 7780, yet the Controller keeps 1234: with DHCP the page stores neither
    // address nor port for the check.
    EXPECT_EQ(Controller().TCPPort, 1234);
    EXPECT_EQ(Dialogs.Informations(),
              QStringList(
                  QStringLiteral("Настройки Ethernet успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\"")));
    EXPECT_TRUE(IsShown(*Window, &TfmCheckEthernet::staticMetaObject));
}

TEST_F(NetworkPagesTest, EthernetWithStaticAddressWritesEveryOctetAndTheDNS)
{
    VirtualBench().SetTableValue(Reg, 16, 1, 1, 1);
    // Four different addresses, so that an edit filled from the wrong group of fields would show.
    SetWired(3, {192, 168, 0, 5});
    SetWired(7, {192, 168, 0, 1});
    SetWired(11, {255, 255, 255, 0});
    SetWired(15, {8, 8, 4, 4});

    OpenSettings(0);
    ASSERT_TRUE(IsShown(*Window, &TfmEthernetParams::staticMetaObject));
    EXPECT_FALSE(Control<QCheckBox>("chkDHCP")->isChecked());
    EXPECT_EQ(Control<QLineEdit>("ipStatic")->text(), QStringLiteral("192.168.0.5"));
    EXPECT_EQ(Control<QLineEdit>("ipGateway")->text(), QStringLiteral("192.168.0.1"));
    EXPECT_EQ(Control<QLineEdit>("ipMask")->text(), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(Control<QLineEdit>("ipDNS")->text(), QStringLiteral("8.8.4.4"));
    EXPECT_TRUE(Control<QWidget>("ipDNS")->isEnabled());

    // The switch enables and disables the address edits as it is clicked.
    Click(Control<QCheckBox>("chkDHCP"));
    EXPECT_FALSE(Control<QWidget>("ipStatic")->isEnabled());
    // The second click brings the switch back to static, which the typing and the expected writes
    // below rely on.
    Click(Control<QCheckBox>("chkDHCP"));
    EXPECT_TRUE(Control<QWidget>("ipStatic")->isEnabled());

    Type("ipStatic", QStringLiteral("10.0.0.15"));
    Type("ipGateway", QStringLiteral("10.0.0.1"));
    Type("ipMask", QStringLiteral("255.0.0.0"));
    Type("ipDNS", QStringLiteral("10.0.0.2"));
    Type("edtTCPPort", QStringLiteral("8000"));
    VirtualBench().ClearLog();
    ClickNext();

    // The mode comes first, then the sixteen octets in field order, then the port and the closing
    // field 9.
    QStringList Expected = {I(21, 3, 1), I(21, 6, 0), I(16, 1, 1)};
    // Address, gateway, mask and DNS in the order of the fields, so field F takes Octets[F - 3]:
    // field 6 gets Octets[3] = 15, the last octet of the address, and field 11 gets Octets[8] =
    // 255, the first of the mask.
    const int Octets[] = {10, 0, 0, 15, 10, 0, 0, 1, 255, 0, 0, 0, 10, 0, 0, 2};
    for (int Field = 3; Field <= 18; ++Field)
        Expected.append(I(16, Field, Octets[Field - 3]));
    Expected += {I(21, 4, 8000), I(21, 9, 0)};
    EXPECT_EQ(Writes(), Expected);
    EXPECT_EQ(AfterLastWrite(), QStringLiteral("Disconnect"));
    // The log shows what was sent; this reads the tables to show what the register has kept.
    for (int Field = 3; Field <= 18; ++Field)
        EXPECT_EQ(Value(16, Field), Octets[Field - 3]) << Field;
    // With a static address, unlike DHCP, the page hands address and port over to the Controller.
    EXPECT_FALSE(Controller().DHCP);
    EXPECT_EQ(Controller().IP, QStringLiteral("10.0.0.15"));
    EXPECT_EQ(Controller().TCPPort, 8000);
    EXPECT_TRUE(IsShown(*Window, &TfmCheckEthernet::staticMetaObject));
}

TEST_F(NetworkPagesTest, WiFiNamesAndPasswordsOutsideTheCodePageAreRefusedBeforeAnyWrite)
{
    OpenSettings(1);
    ASSERT_TRUE(IsShown(*Window, &TfmWiFiParams::staticMetaObject));
    // The common end of both messages. The full stop is added where the text is compared.
    const QString Tail = QStringLiteral(": ККТ и файлы отчетов не могут его сохранить");
    const struct
    {
        QString SSID, Password, Error;
    } Cases[] = {
        {QStringLiteral("Кафе ☕"), QStringLiteral("пароль"),
         "Поле \"Точка доступа WiFi\" содержит недопустимый символ «☕» (U+2615)" + Tail},
        // The password is not shown, not even the one character.
        {QStringLiteral("Кафе"), QStringLiteral("pässwörd"),
         "Поле \"Пароль WiFi\" содержит недопустимый символ (знак 2)" + Tail},
    };
    for (const auto &C : Cases) {
        Control<QLineEdit>("edtWiFiSSID")->setText(C.SSID);
        Control<QLineEdit>("edtWiFiPass")->setText(C.Password);
        VirtualBench().ClearLog();
        Dialogs.Clear();
        ClickNext();
        EXPECT_TRUE(IsShown(*Window, &TfmWiFiParams::staticMetaObject));
        // An assertion rather than an expectation, since the next line takes the first element and
        // must not run on an empty list.
        ASSERT_EQ(Dialogs.Errors().size(), 1);
        EXPECT_EQ(Dialogs.Errors()[0], C.Error + u'.');
        // Both texts are examined before the first write, so a refused name or password leaves no
        // half-written settings in the register.
        EXPECT_TRUE(Writes().isEmpty());
    }
}

TEST_F(NetworkPagesTest, WiFiWritesTheAddressTextsOnlyWithDHCPOff)
{
    // Both passes share one window and one bench. The tables are therefore set anew at the start
    // of each pass, or the second would load what the first has written.
    for (const bool DHCP : {true, false}) {
        SCOPED_TRACE(DHCP ? "DHCP" : "static");
        VirtualBench().SetTableValue(Reg, 21, 1, 7, QStringLiteral("Склад"));
        VirtualBench().SetTableValue(Reg, 21, 1, 8, QStringLiteral("секрет"));
        // For WiFi the addresses are whole strings in table 22: field 2 the address, 3 the mask, 4
        // the gateway, 5 the DNS. The mask comes before the gateway here, the reverse of table 16.
        VirtualBench().SetTableValue(Reg, 22, 1, 2, QStringLiteral("192.168.5.20"));
        VirtualBench().SetTableValue(Reg, 22, 1, 3, QStringLiteral("255.255.255.0"));
        VirtualBench().SetTableValue(Reg, 22, 1, 4, QStringLiteral("192.168.5.1"));
        VirtualBench().SetTableValue(Reg, 22, 1, 5, QStringLiteral("192.168.5.1"));
        // The same sense as field 1 of table 16: 0 is DHCP, 1 is a static address.
        VirtualBench().SetTableValue(Reg, 22, 1, 1, DHCP ? 0 : 1);
        Controller().IP = QStringLiteral("1.2.3.4");
        // Drops the message of the first pass, as the list compared below must hold exactly one.
        Dialogs.Clear();
        OpenSettings(1);
        ASSERT_TRUE(IsShown(*Window, &TfmWiFiParams::staticMetaObject));
        EXPECT_EQ(Control<QLineEdit>("edtWiFiSSID")->text(), QStringLiteral("Склад"));
        EXPECT_EQ(Control<QLineEdit>("edtWiFiPass")->text(), QStringLiteral("секрет"));
        EXPECT_EQ(Control<QLineEdit>("edtWiFiPass")->echoMode(), QLineEdit::Password);
        EXPECT_EQ(Control<QCheckBox>("chkDHCP")->isChecked(), DHCP);
        // The WiFi page does not offer the address for editing in either mode. With DHCP off it is
        // still written, with the value the register already had, 192.168.5.20.
        EXPECT_FALSE(Control<QWidget>("ipStatic")->isVisible());
        EXPECT_EQ(Control<QWidget>("ipMask")->isEnabled(), !DHCP);

        Type("edtWiFiSSID", QStringLiteral("Зал 2"));
        Type("edtWiFiPass", QStringLiteral("пароль 1"));
        if (!DHCP) {
            Type("ipMask", QStringLiteral("255.255.0.0"));
            Type("ipGateway", QStringLiteral("192.168.7.1"));
            Type("ipDNS", QStringLiteral("192.168.7.2"));
        }
        Type("edtTCPPort", QStringLiteral("7781"));
        VirtualBench().ClearLog();
        ClickNext();

        // Field 6 of table 21 is 1 for WiFi, and the name and password follow it directly.
        QStringList Expected = {I(21, 3, 1), I(21, 6, 1), S(21, 7, QStringLiteral("Зал 2")),
                                S(21, 8, QStringLiteral("***"))}; // the log never shows the password
        if (DHCP)
            Expected += I(22, 1, 0);
        else
            Expected += {I(22, 1, 1), S(22, 2, QStringLiteral("192.168.5.20")), S(22, 3, QStringLiteral("255.255.0.0")),
                         S(22, 4, QStringLiteral("192.168.7.1")), S(22, 5, QStringLiteral("192.168.7.2"))};
        // The port comes last here, after field 9, while the Ethernet and RNDIS pages write it
        // before that field.
        Expected += {I(21, 9, 0), I(21, 4, 7781)};
        EXPECT_EQ(Writes(), Expected);
        // The log masks the password, so only the table itself can show that the typed text
        // arrived whole.
        EXPECT_EQ(VirtualBench().TableValue(Reg, 21, 1, 8).toString(), QStringLiteral("пароль 1"));
        EXPECT_EQ(AfterLastWrite(), QStringLiteral("Disconnect"));
        EXPECT_EQ(Dialogs.Informations(),
                  QStringList(
                      QStringLiteral("Настройки WiFi успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\"")));
        // Neither mode stores an address, as no LAN check follows the WiFi page.
        EXPECT_EQ(Controller().IP, QStringLiteral("1.2.3.4"));
        // The walk goes on to the exchange with the ОФД, which proves a WiFi link.
        EXPECT_TRUE(IsShown(*Window, &TfmOFDExchangeState::staticMetaObject));
    }
}

TEST_F(NetworkPagesTest, RNDISWritesStaticAddressesAndStoresThemForTheCheck)
{
    VirtualBench().SetTableValue(Reg, 16, 1, 1, 1);
    SetWired(3, {192, 168, 7, 1});
    OpenSettings(2);
    ASSERT_TRUE(IsShown(*Window, &TfmRNDISParams::staticMetaObject));
    EXPECT_TRUE(Controller().IsRNDIS);
    EXPECT_EQ(Control<QLineEdit>("ipStatic")->text(), QStringLiteral("192.168.7.1"));
    EXPECT_EQ(QApplication::focusWidget(), Control<QWidget>("ipStatic"));
    // RNDIS offers no DHCP switch: the address is static whatever happens, and OpenCheck() counts
    // on the missing check box.
    EXPECT_EQ(ShownPage()->findChild<QCheckBox *>(), nullptr);

    Type("ipStatic", QStringLiteral("172.16.0.9"));
    Type("ipGateway", QStringLiteral("172.16.0.1"));
    Type("ipMask", QStringLiteral("255.255.0.0"));
    Type("ipDNS", QStringLiteral("1.1.1.1"));
    VirtualBench().ClearLog();
    ClickNext();

    // The same link fields and sixteen octets as for Ethernet with a static address; the
    // difference lies in field 9 of table 21 at the end, 1 instead of 0.
    QStringList Expected = {I(21, 3, 1), I(21, 6, 0), I(16, 1, 1)};
    const int Octets[] = {172, 16, 0, 9, 172, 16, 0, 1, 255, 255, 0, 0, 1, 1, 1, 1};
    for (int Field = 3; Field <= 18; ++Field)
        Expected.append(I(16, Field, Octets[Field - 3]));
    // No port was typed in this test: 7779 is what the page writes, and the same number is stored
    // in the Controller for the check.
    Expected += {I(21, 4, 7779), I(21, 9, 1)};
    EXPECT_EQ(Writes(), Expected);
    EXPECT_EQ(AfterLastWrite(), QStringLiteral("Disconnect"));
    EXPECT_EQ(Controller().IP, QStringLiteral("172.16.0.9"));
    EXPECT_EQ(Controller().TCPPort, 7779);
    EXPECT_EQ(
        Dialogs.Informations(),
        QStringList(QStringLiteral("Настройки RNDIS успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\"")));
    EXPECT_TRUE(IsShown(*Window, &TfmCheckRNDIS::staticMetaObject));
}

TEST_F(NetworkPagesTest, PortAsDecimalTextWhereTheRegisterKeepsItAsString)
{
    // Касса-20К keeps the TCP port in a string field; it is reached over TCP.
    SetTCPConnection(*Driver, QStringLiteral("127.0.0.1"), 7778);
    // DHCP on, so the port is the one thing to fill in. This register is kkt2, so Writes() and
    // Value(), which look at kkt1, cannot be used here.
    VirtualBench().SetTableValue(QStringLiteral("kkt2"), 16, 1, 1, 0);
    OpenSettings(0);
    ASSERT_TRUE(IsShown(*Window, &TfmEthernetParams::staticMetaObject));
    EXPECT_EQ(Control<QLineEdit>("edtTCPPort")->text(), QStringLiteral("7779"));
    Type("edtTCPPort", QStringLiteral("7790"));
    VirtualBench().ClearLog();
    ClickNext();
    // The same table and field as on the other register, but logged with "S=": the type follows
    // the register's field, not the page. The rest of the sequence does not matter here.
    EXPECT_TRUE(VirtualBench().Log(QStringLiteral("kkt2")).contains(S(21, 4, QStringLiteral("7790"))));
    EXPECT_EQ(VirtualBench().TableValue(QStringLiteral("kkt2"), 21, 1, 4).toString(), QStringLiteral("7790"));
}

TEST_F(NetworkPagesTest, FailuresKeepThePageAndWhatWasWrittenBefore)
{
    // An empty port fails where the port is first used; what came before stays.
    VirtualBench().SetTableValue(Reg, 16, 1, 1, 1);
    // Must survive the failure, which shows that the port is stored after it has been converted
    // and not before.
    Controller().TCPPort = 1234;
    OpenSettings(0);
    Type("ipStatic", QStringLiteral("10.0.0.15"));
    Type("edtTCPPort", QString());
    VirtualBench().ClearLog();
    ClickNext();
    EXPECT_EQ(Dialogs.Errors(), QStringList(QStringLiteral("Поле \"Порт\": \"\" не является целым числом.")));
    EXPECT_TRUE(IsShown(*Window, &TfmEthernetParams::staticMetaObject));
    // Three link writes and sixteen octets, 19 in all. The port would have been the twentieth.
    EXPECT_EQ(Writes().size(), 3 + 16);
    EXPECT_EQ(Value(16, 6), 15);
    // The address reaches the Controller before the port is looked at, so after this failure the
    // two belong to different attempts.
    EXPECT_EQ(Controller().IP, QStringLiteral("10.0.0.15"));
    EXPECT_EQ(Controller().TCPPort, 1234);
    EXPECT_EQ(LastCall(), QStringLiteral("Disconnect"));
    EXPECT_TRUE(Dialogs.Informations().isEmpty());

    // A write the register refuses: the error box, the link closed, the page kept.
    Dialogs.Clear();
    Type("edtTCPPort", QStringLiteral("7785"));
    // The fault hits field 9 of table 21, the write after the port, so everything before it goes
    // through first.
    TVirtualFault Fault;
    Fault.Method = QStringLiteral("WriteTable");
    Fault.Table = 21;
    Fault.Field = 9;
    Fault.Code = 96;
    VirtualBench().InjectFault(Fault);
    VirtualBench().ClearLog();
    ClickNext();
    ASSERT_EQ(Dialogs.Errors().size(), 1);
    EXPECT_TRUE(Dialogs.Errors().first().startsWith(QStringLiteral("Ошибка 96, ")));
    EXPECT_TRUE(IsShown(*Window, &TfmEthernetParams::staticMetaObject));
    EXPECT_EQ(LastCall(), QStringLiteral("Disconnect"));
    // The port written just before the refused field stays. Nothing is rolled back, so repeating
    // the step has to write the whole sequence again.
    EXPECT_EQ(Value(21, 4), 7785);

    // A failing read while the page is shown stops the filling where it failed.
    Dialogs.Clear();
    // The same fault object is used again with its code 96, now for reading field 11 of table 16,
    // the first octet of the mask.
    Fault.Method = QStringLiteral("ReadTable");
    Fault.Table = 16;
    Fault.Field = 11;
    VirtualBench().InjectFault(Fault);
    SetWired(3, {192, 168, 3, 3});
    // A marker no table holds: if it is still there afterwards, the mask was not filled in.
    Control<QLineEdit>("ipMask")->setText(QStringLiteral("1.1.1.1"));
    // FormShow() is called directly, so its exception arrives here instead of ending up in an
    // error box.
    EXPECT_THROW(ShownPage()->FormShow(), Exception);
    EXPECT_EQ(Control<QLineEdit>("ipStatic")->text(), QStringLiteral("192.168.3.3"));
    EXPECT_EQ(Control<QLineEdit>("ipMask")->text(), QStringLiteral("1.1.1.1"));
    // The link is closed on the way out of the exception too.
    EXPECT_EQ(LastCall(), QStringLiteral("Disconnect"));
}

TEST_F(NetworkPagesTest, CheckKeepsNavigationOffUntilItEndsWhateverItsOutcome)
{
    const QString Success = QStringLiteral("Связь успешно установлена: %1:7779\r\nНажмите \"Далее\"");
    struct TCase
    {
        const char *Name;
        int NetType;
        QString Static; // empty: DHCP
        // Null where the fresh bench's network will do.
        std::function<void(TVirtualNetwork &)> Prepare;
        QString Text; // the final status, or its beginning for a failure
    };
    // DhcpDelay is the simulated time until the register gets its address: 0 at once, 20000 after
    // a wait, -1 not at all. A failure is compared up to the point where its details begin.
    const TCase Cases[] = {
        {"static address", 0, QStringLiteral("10.0.0.15"), nullptr, Success.arg(QStringLiteral("10.0.0.15"))},
        {"DHCP at once", 0, QString(), [](TVirtualNetwork &N) { N.DhcpDelay = 0; },
         Success.arg(QStringLiteral("192.168.1.10"))},
        {"DHCP later", 0, QString(), [](TVirtualNetwork &N) { N.DhcpDelay = 20000; },
         Success.arg(QStringLiteral("192.168.1.10"))},
        {"DHCP never", 0, QString(), [](TVirtualNetwork &N) { N.DhcpDelay = -1; },
         QStringLiteral("Не удается получить IP по DHCP 1")},
        {"no answer", 0, QStringLiteral("10.0.0.15"), [](TVirtualNetwork &N) { N.Connected = false; },
         QStringLiteral("Ошибка подключения к : 10.0.0.15:7779, ")},
        {"RNDIS", 2, QStringLiteral("172.16.0.9"), nullptr, Success.arg(QStringLiteral("172.16.0.9"))},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Restart();
        // Has to stand between Restart(), which would undo the edit, and OpenCheck(), which starts
        // the check.
        if (Case.Prepare)
            EditNetwork(Case.Prepare);
        TLanCheckPage *Page = OpenCheck(Case.NetType, Case.Static);
        ASSERT_NE(Page, nullptr);
        EXPECT_EQ(Page->metaObject(),
                  Case.NetType == 2 ? &TfmCheckRNDIS::staticMetaObject : &TfmCheckEthernet::staticMetaObject);
        // Nobody has pressed Start: showing the page begins the check by itself.
        ExpectRunning();
        ASSERT_TRUE(WaitFor([&] { return CheckEnded(); }, 20000));
        ExpectEnded();
        EXPECT_TRUE(Status().startsWith(Case.Text)) << Status().toStdString();
        // The expected text decides the expected result too: the success message begins with
        // "Связь", while the "DHCP never" and "no answer" texts do not.
        EXPECT_EQ(Page->Task()->State().Succeeded(), Case.Text.startsWith(QStringLiteral("Связь")));
        // A failed check does not hold the user back; both outcomes lead on to the same page.
        ClickNext();
        EXPECT_TRUE(IsShown(*Window, &TfmOFDExchangeState::staticMetaObject));
    }
}

TEST_F(NetworkPagesTest, CheckStoppedDuringTheDHCPWaitThenRepeatedAndShownAgain)
{
    // Real time: the register never obtains an address, so only the stop ends the wait.
    VirtualBench().SetTimeScale(1);
    EditNetwork([](TVirtualNetwork &N) { N.DhcpDelay = -1; });
    TLanCheckPage *Page = OpenCheck(0, QString());
    ASSERT_NE(Page, nullptr);
    // Reaching this text makes sure that the stop below falls into the DHCP wait and not into the
    // connecting before it.
    ASSERT_TRUE(WaitFor([&] { return Status() == QStringLiteral("Ожидание получения IP адреса..."); }))
        << Status().toStdString();
    ExpectRunning();
    EXPECT_TRUE(Control<TBusyIndicator>("gifProgress")->Active());
    EXPECT_FALSE(SaveShot(*Window, QStringLiteral("TfmCheckEthernet")).isEmpty());

    Click(Control<QPushButton>("btnStop"));
    // No waiting between the click and this check: stopping is finished by the time the click
    // returns, with the page already back in its resting state.
    ExpectEnded();
    EXPECT_EQ(Status(), QStringLiteral("Операция отменена"));
    EXPECT_TRUE(Page->Task()->State().UserCancelled());

    // "Повторить" once the register has its address.
    EditNetwork([](TVirtualNetwork &N) { N.DhcpDelay = 0; });
    Click(Control<QPushButton>("btnStart"));
    ExpectRunning();
    ASSERT_TRUE(WaitFor([&] { return CheckEnded(); }));
    EXPECT_TRUE(Page->Task()->State().Succeeded()) << Status().toStdString();
    EXPECT_FALSE(SaveShot(*Window, QStringLiteral("TfmCheckEthernet-done")).isEmpty());

    // Shown again: a new check at once.
    ClickPrev();
    ASSERT_TRUE(IsShown(*Window, &TfmEthernetParams::staticMetaObject));
    // The scale multiplies simulated time: at 0.001 a wait of 10000 ms takes 10 ms. The real time
    // of the first part is no longer needed, as the register now gets its address.
    VirtualBench().SetTimeScale(0.001);
    ClickNext();
    // The page object is used again rather than created anew, so the result of the previous check
    // has to be cleared from it; the status below is back at its first text.
    ASSERT_EQ(ShownPage(), Page);
    ExpectRunning();
    EXPECT_EQ(Status(), QStringLiteral("Подключение..."));
    ASSERT_TRUE(WaitFor([&] { return CheckEnded(); }));
    EXPECT_TRUE(Page->Task()->State().Succeeded()) << Status().toStdString();
}

TEST_F(NetworkPagesTest, RepeatStaysOffUntilTheCheckHasCompleted)
{
    // A failed check, then "Повторить" with the cable in.
    EditNetwork([](TVirtualNetwork &N) { N.Connected = false; });
    TLanCheckPage *Page = OpenCheck(0, QStringLiteral("10.0.0.15"));
    ASSERT_NE(Page, nullptr);
    ASSERT_TRUE(WaitFor([&] { return CheckEnded(); }, 20000));
    // The failure is the starting point: it guarantees that Succeeded() turning true below comes
    // from the repeated check.
    ASSERT_FALSE(Page->Task()->State().Succeeded());
    EditNetwork([](TVirtualNetwork &N) { N.Connected = true; });
    auto *Start = Control<QPushButton>("btnStart");
    Start->click();

    // No event is processed here: the worker's work is done, its completion still waits for
    // the UI thread. A timer tick now finds the task not running.
    const QDeadlineTimer Deadline(20000);
    // Sleeping instead of waiting with WaitFor() keeps this thread's events undelivered, which
    // holds the page between the end of the work and its completion. The deadline stops the loop
    // if the check fails.
    while (!Page->Task()->State().Succeeded() && !Deadline.hasExpired())
        QThread::msleep(5);
    ASSERT_TRUE(Page->Task()->State().Succeeded());
    ASSERT_FALSE(Page->Task()->State().IsRunning());
    auto *Timer = Page->findChild<QTimer *>(QStringLiteral("Timer"));
    ASSERT_TRUE(Timer && Timer->isActive());
    // QTimer reacts only to an event carrying its own id. Sending it directly runs the page's tick
    // without letting the queued completion in.
    QTimerEvent Tick(Timer->timerId());
    QCoreApplication::sendEvent(Timer, &Tick);
    // The page must not take IsRunning() being false for the end of the check. If the tick
    // switched the buttons back, a new check could be started before the completion of this one
    // was handled.
    EXPECT_FALSE(Start->isEnabled());
    EXPECT_TRUE(Control<QPushButton>("btnStop")->isEnabled());
    EXPECT_TRUE(NavigationEnabled(false));

    // Events are processed from here on, so the completion arrives and the page ends the check
    // properly.
    ASSERT_TRUE(WaitFor([&] { return CheckEnded(); }));
    ExpectEnded();
}

TEST_F(NetworkPagesTest, EnterRepeatsAFailedCheckAndGoesOnAfterASuccessfulOne)
{
    // QApplication::focusWidget() is null while no window of the program is active, and both the
    // checks and the key presses below go through it.
    Window->activateWindow();
    EditNetwork([](TVirtualNetwork &N) { N.Connected = false; });
    TLanCheckPage *Page = OpenCheck(0, QStringLiteral("10.0.0.15"));
    ASSERT_NE(Page, nullptr);
    ASSERT_TRUE(WaitFor([&] { return CheckEnded(); }, 20000));
    ASSERT_FALSE(Page->Task()->State().Succeeded());
    // After a failure the focus goes to "Повторить", after a success to "Далее", so Enter does the
    // likely next step in either case.
    EXPECT_EQ(QApplication::focusWidget(), Control<QPushButton>("btnStart"));

    // Enter on "Повторить", now with the cable in.
    EditNetwork([](TVirtualNetwork &N) { N.Connected = true; });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ExpectRunning();
    ASSERT_TRUE(WaitFor([&] { return CheckEnded(); }, 20000));
    ASSERT_TRUE(Page->Task()->State().Succeeded()) << Status().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), NextButton(*Window));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(IsShown(*Window, &TfmOFDExchangeState::staticMetaObject));
}

TEST_F(NetworkPagesTest, AStopWaitingForAConnectionAttemptShowsThatTheCheckIsStopping)
{
    // The unreachable address keeps the connection test waiting for its time-out (10000
    // simulated ms, two seconds here); a stop meanwhile waits for the attempt to end.
    VirtualBench().SetTimeScale(0.2);
    EditNetwork([](TVirtualNetwork &N) { N.Connected = false; });
    TLanCheckPage *Page = OpenCheck(0, QStringLiteral("10.0.0.15"));
    ASSERT_NE(Page, nullptr);
    // The task's own text is watched, not the label, so the stop comes while the attempt itself is
    // under way.
    ASSERT_TRUE(
        WaitFor([&] { return Page->Task()->State().Text().startsWith(QStringLiteral("Подключение по сети...")); }));
    // The log has to be in place before the click. The "stopping" text is painted while the click
    // is still waiting, and by the time it returns the label shows the final status.
    TPaintLog Paints(Control<QLabel>("lblStatus"));
    Click(Control<QPushButton>("btnStop"));
    EXPECT_TRUE(Paints.Showed(QStringLiteral("Операция отменяется..."), Qt::WaitCursor));
    // The wait cursor was set for the whole application, so it has to be taken back once the stop
    // is through.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ExpectEnded();
    // The attempt's own outcome is the final word.
    EXPECT_TRUE(Status().startsWith(QStringLiteral("Ошибка подключения к : 10.0.0.15:7779, ")))
        << Status().toStdString();
}

TEST_F(NetworkPagesTest, ClosingTheWindowEndsARunningCheck)
{
    // In real time and with an address that is not coming, the check cannot end by itself between
    // the wait below and the closing.
    VirtualBench().SetTimeScale(1);
    EditNetwork([](TVirtualNetwork &N) { N.DhcpDelay = -1; });
    TLanCheckPage *Page = OpenCheck(0, QString());
    ASSERT_NE(Page, nullptr);
    ASSERT_TRUE(WaitFor([&] { return Status() == QStringLiteral("Ожидание получения IP адреса..."); }))
        << Status().toStdString();
    // close() has to wait for the worker, since the checks after it allow no further time.
    Window->close();
    // The worker has ended before the driver and the pages go.
    EXPECT_FALSE(Page->Task()->Started());
    EXPECT_FALSE(Page->Task()->State().IsRunning());
    EXPECT_EQ(Page->Task()->State().Text(), QStringLiteral("Операция отменена"));
    // Comes last because the page and its task are still read after close().
    CloseWindow();
}

TEST_F(NetworkPagesTest, SettingsPagesLookRight)
{
    for (int NetType = 0; NetType < 3; ++NetType) {
        TParamPage *Page = OpenSettings(NetType);
        ASSERT_NE(Page, nullptr);
        // Laid out at the size it was designed for, so the bounds check does not depend on the
        // size of the window.
        Page->setGeometry(0, 0, TParamPage::DesignedWidth, TParamPage::DesignedHeight);
        // Direct children only: geometry() is relative to the parent, so that of a deeper widget
        // could not be compared with the page's rectangle.
        for (QWidget *Child : Page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // Leaves out widgets the page hides on purpose, such as ipStatic on the WiFi page.
            if (Child->isVisibleTo(Page)) {
                EXPECT_TRUE(Page->rect().contains(Child->geometry())) << Child->objectName().toStdString();
            }
        }
        EXPECT_FALSE(SaveShot(*Window, QLatin1String(Page->metaObject()->className())).isEmpty());
    }
    // The choice page is driven without being displayed in the window, so the picture is taken of
    // the page itself.
    auto *Net = Page<TfmSelectNetType>();
    Net->FormShow();
    EXPECT_FALSE(SaveShot(*Net, QStringLiteral("TfmSelectNetType")).isEmpty());
}

} // namespace
