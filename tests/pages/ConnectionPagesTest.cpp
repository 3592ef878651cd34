// The connection pages against the virtual register: the driver check, the port type with the
// system administrator password, the TCP address with its connection check, and the address edit.
#include "controller/untController.h"
#include "core/Dialogs.h"
#include "device/untDriver.h"
#include "emulator/VirtualBench.h"
#include "pages/IPAddressEdit.h"
#include "pages/fmuConnectDevice.h"
#include "pages/fmuSearchDevice.h"
#include "pages/fmuSelectPortType.h"
#include "pages/fmuSelectWorkType.h"
#include "pages/fmuTCPParams.h"
#include "support/PageTest.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
const QString MissingWarning =
    QStringLiteral("Внимание! Не установлен драйвер ФР\r\nДля корректной работы установите драйвер версии не ниже "
                   "4.13.0.594 и перезапустите приложение");
const QString OldWarning =
    QStringLiteral("Внимание! Установленная версия драйвера ФР меньше минимальной\r\nДля корректной работы "
                   "необходима версия не ниже 4.13.0.594");

// Fixture for the connection pages. It has no SetUp of its own: a test changes the bench first
// where the opening page must see the change, since that page checks the driver as the window
// opens.
class TConnectionPages : public TPageTest
{
protected:
    // From the first page to the TCP page, choosing TCP with the password shown.
    void GoToTCPPage()
    {
        OpenWindow();
        ClickNext();
        ASSERT_TRUE(IsShown(*Window, &TfmSelectPortType::staticMetaObject));
        // Row 1 is the TCP entry. The password field is left as filled in, so the driver keeps its
        // current password.
        Control<QListWidget>(Page<TfmSelectPortType>(), "listBox")->setCurrentRow(1);
        ClickNext();
        ASSERT_TRUE(IsShown(*Window, &TfmTCPParams::staticMetaObject));
    }

    template <class T> T *TCPControl(const char *AName) { return Control<T>(Page<TfmTCPParams>(), AName); }

    // Typing replaces the old content, so an empty APort leaves the port field empty; the test of
    // a missing port relies on this.
    void SetTCPAddress(const QString &AAddress, const QString &APort)
    {
        Type(TCPControl<TIPAddressEdit>("edtIP"), AAddress);
        Type(TCPControl<QLineEdit>("edtTCPPort"), APort);
    }
};
} // namespace

TEST(CompareVersions, ComparesPartByPartAsUnsignedNumbers)
{
    struct TCase
    {
        int A[4];
        int B[4];
        int Expected;
    };
    const TCase Cases[] = {
        {{4, 13, 0, 594}, {4, 13, 0, 594}, 0},   {{4, 13, 0, 593}, {4, 13, 0, 594}, -1},
        {{4, 12, 9, 9999}, {4, 13, 0, 594}, -1}, {{4, 14, 0, 0}, {4, 13, 0, 594}, 1},
        {{5, 0, 0, 0}, {4, 13, 0, 594}, 1},      {{4, 13, 1, 0}, {4, 13, 0, 594}, 1},
        {{-1, 0, 0, 0}, {4, 13, 0, 594}, 1}, // a negative part reads as a very large number
        {{4, 13, 0, 594}, {4, 13, 0, -1}, -1},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(TfmConnectDevice::CompareVersions(C.A[0], C.A[1], C.A[2], C.A[3], C.B[0], C.B[1], C.B[2], C.B[3]),
                  C.Expected)
            << C.A[0] << "." << C.A[1] << "." << C.A[2] << "." << C.A[3];
}

TEST_F(TConnectionPages, DriverVersionDecidesWhetherTheWizardGoesOn)
{
    struct TCase
    {
        int Version[4];
        bool Passes;
    };
    const TCase Cases[] = {
        {{4, 13, 0, 594}, true}, {{4, 13, 0, 593}, false}, {{4, 12, 9, 9999}, false},
        {{4, 14, 0, 0}, true},   {{5, 0, 0, 0}, true},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Version[0] << "." << C.Version[1] << "." << C.Version[2] << "."
                                        << C.Version[3]);
        // A new bench comes first, then the version, then the window: the page reads the version
        // on opening and would not notice a later change.
        FreshBench();
        VirtualBench().SetDriverVersion(C.Version[0], C.Version[1], C.Version[2], C.Version[3]);
        OpenWindow();
        auto *Info = Control<QLabel>(Page<TfmConnectDevice>(), "lblInfo");
        EXPECT_EQ(Info->isVisible(), !C.Passes);
        if (!C.Passes) {
            EXPECT_EQ(Info->text(), OldWarning);
        }
        EXPECT_EQ(NextButton(*Window)->isEnabled(), C.Passes);
        // Settings stay available with an outdated driver; a missing driver disables them, as the
        // next test shows.
        EXPECT_TRUE(SettingsButton(*Window)->isEnabled());
        // Pressed in the failing cases as well, where the wizard must stay on its first page.
        ClickNext();
        EXPECT_EQ(IsShown(*Window, &TfmSelectPortType::staticMetaObject), C.Passes);
        EXPECT_TRUE(Dialogs.Messages().isEmpty());
        CloseWindow();
    }
}

TEST_F(TConnectionPages, MissingDriverDisablesNextAndSettings)
{
    VirtualBench().SetDriverInstalled(false);
    OpenWindow();
    auto *Info = Control<QLabel>(Page<TfmConnectDevice>(), "lblInfo");
    EXPECT_TRUE(Info->isVisible());
    EXPECT_EQ(Info->text(), MissingWarning);
    EXPECT_FALSE(NextButton(*Window)->isEnabled());
    EXPECT_FALSE(SettingsButton(*Window)->isEnabled());
    // No driver object exists here, so this test must not touch Driver; the empty log confirms
    // that no command was sent.
    EXPECT_EQ(Driver, nullptr);
    EXPECT_TRUE(VirtualBench().Log().isEmpty());
    SaveShot(*Window, QStringLiteral("ConnectDevice-NoDriver"));

    // Home enables the buttons again without a new check; going on is still refused.
    Click(HomeButton(*Window));
    EXPECT_TRUE(NextButton(*Window)->isEnabled());
    ClickNext();
    EXPECT_TRUE(IsShown(*Window, &TfmConnectDevice::staticMetaObject));
    // The enabled button does not get past the missing driver: the attempt gives one error box and
    // no page change. Only the start of its text is compared.
    ASSERT_EQ(Dialogs.Errors().size(), 1);
    EXPECT_TRUE(Dialogs.Errors().first().startsWith(QStringLiteral("Не установлен драйвер ФР")));
}

TEST_F(TConnectionPages, PortTypePageShowsThePasswordMaskedAndSetsIt)
{
    OpenWindow();
    SaveShot(*Window, QStringLiteral("ConnectDevice"));
    ClickNext();
    // These pointers are used again after leaving the page and coming back, which works because
    // the pages live as long as the window.
    auto *Page = PageOf<TfmSelectPortType>(*Window);
    auto *Password = FindControl<QLineEdit>(*Page, "edtSysAdminPassword");
    auto *List = FindControl<QListWidget>(*Page, "listBox");
    // Other tests choose the port type by row number, so the count and order of these items are
    // checked here.
    ASSERT_EQ(List->count(), 2);
    EXPECT_EQ(List->item(0)->text(), "COM-порт");
    EXPECT_EQ(List->item(1)->text(), "TCP (Ethernet, WiFi, RNDIS)");
    EXPECT_EQ(List->currentRow(), 0);
    // The list has the focus on entry, so the arrow keys and Enter work without a mouse click.
    EXPECT_TRUE(List->hasFocus());
    EXPECT_EQ(Password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Password->text(), QString::number(Driver->SysAdminPassword()));
    SaveShot(*Window, QStringLiteral("SelectPortType"));

    // Digits only; the number becomes both passwords of the driver.
    Password->clear();
    // Key presses go through the field's input check: of "12ab3" the letters are dropped and 123
    // remains.
    QTest::keyClicks(Password, QStringLiteral("12ab3"));
    EXPECT_EQ(Password->text(), "123");
    List->setCurrentRow(1);
    ClickNext();
    EXPECT_TRUE(IsShown(*Window, &TfmTCPParams::staticMetaObject));
    EXPECT_FALSE(Controller().IsComConnection);
    EXPECT_EQ(Driver->SysAdminPassword(), 123);
    EXPECT_EQ(Driver->Password(), 123);

    // Back on the page, whatever was typed gives way to the driver's password.
    ClickPrev();
    // 999 is put in but never confirmed, since Home leaves the page without storing it. Entering
    // the page again loads 123 from the driver.
    Password->setText(QStringLiteral("999"));
    Click(HomeButton(*Window));
    ClickNext();
    EXPECT_EQ(Password->text(), "123");
    EXPECT_TRUE(Dialogs.Messages().isEmpty());
}

TEST_F(TConnectionPages, PortTypeChoiceLeadsToSearchOrTCP)
{
    struct TCase
    {
        int Row; // -1: nothing selected
        TParamPageClass Target;
        bool IsCom;
    };
    const TCase Cases[] = {
        {0, &TfmSearchDevice::staticMetaObject, true},
        {1, &TfmTCPParams::staticMetaObject, false},
        {-1, &TfmTCPParams::staticMetaObject, false},
    };
    OpenWindow();
    ClickNext();
    auto *Page = PageOf<TfmSelectPortType>(*Window);
    auto *List = FindControl<QListWidget>(*Page, "listBox");
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Row);
        // Both results are first set to something wrong, so a case cannot pass on what the
        // previous one left behind.
        Controller().IsComConnection = !C.IsCom;
        Controller().NextPageClass = nullptr;
        List->clearSelection();
        if (C.Row >= 0)
            List->setCurrentRow(C.Row);
        // Called on the page itself, so only the choice is recorded in the controller; the page
        // stays in view for the next case and for the keyboard walk after the loop.
        Page->Next();
        EXPECT_EQ(Controller().NextPageClass, C.Target);
        EXPECT_EQ(Controller().IsComConnection, C.IsCom);
    }
    // The keyboard walk: Down, then Enter in the list presses "Далее >".
    List->setCurrentRow(0);
    List->setFocus();
    // From row 0 one step down reaches row 1, so Enter must lead to the TCP page.
    QTest::keyClick(List, Qt::Key_Down);
    QTest::keyClick(List, Qt::Key_Return);
    EXPECT_TRUE(IsShown(*Window, &TfmTCPParams::staticMetaObject));
}

TEST_F(TConnectionPages, PortTypeRefusesAPasswordThatIsNoNumber)
{
    struct TCase
    {
        const char *Text;
        const char *Message;
    };
    // An empty field and a number above 2147483647, the largest signed 32-bit value, get different
    // messages; 99999999999 consists of digits alone and still does not fit.
    const TCase Cases[] = {
        {"", "Введите пароль системного администратора."},
        {"99999999999", "Пароль системного администратора должен быть числом от 0 до 2147483647."},
    };
    OpenWindow();
    ClickNext();
    auto *Password = Control<QLineEdit>(Page<TfmSelectPortType>(), "edtSysAdminPassword");
    const int Before = Driver->SysAdminPassword();
    for (const TCase &C : Cases) {
        Dialogs.Clear();
        Password->setText(QString::fromUtf8(C.Text));
        ClickNext();
        EXPECT_TRUE(IsShown(*Window, &TfmSelectPortType::staticMetaObject));
        EXPECT_EQ(Dialogs.Errors(), QStringList{QString::fromUtf8(C.Message)});
        // A refused password must not reach the driver, not even in part.
        EXPECT_EQ(Driver->SysAdminPassword(), Before);
    }
}

TEST_F(TConnectionPages, TCPCheckFindsTheRegisterOnlyWhereOneAnswers)
{
    // The padding checks trimming: the page and the controller must show "Касса-20К" and
    // "0020000123" without the spaces and the tab.
    VirtualBench().EditRegister(QStringLiteral("kkt2"), [](TVirtualRegister &R) {
        R.Description = QStringLiteral("  Касса-20К\t");
        R.Serial = QStringLiteral(" 0020000123 ");
    });
    GoToTCPPage();
    auto *Info = TCPControl<QLabel>("lblInfo");
    // The way on is closed on entry and opens after a successful check, not because the fields
    // already hold an address.
    EXPECT_FALSE(NextButton(*Window)->isEnabled());
    EXPECT_EQ(TCPControl<TIPAddressEdit>("edtIP")->Text(), Driver->ComputerName());
    EXPECT_EQ(TCPControl<QLineEdit>("edtTCPPort")->text(), QString::number(Driver->TCPPort()));
    EXPECT_TRUE(TCPControl<TIPAddressEdit>("edtIP")->hasFocus());

    // No register of the bench answers at this address, so the first command fails.
    SetTCPAddress(QStringLiteral("10.0.0.99"), QStringLiteral("7778"));
    VirtualBench().ClearLog();
    Click(TCPControl<QPushButton>("btnCheckConnection"));
    EXPECT_EQ(Info->text(), "Нет связи с устройством");
    EXPECT_FALSE(NextButton(*Window)->isEnabled());
    // The check stops after the unanswered status request: no serial number is asked for, and the
    // link is still closed.
    EXPECT_EQ(VirtualBench().Log(), (QStringList{"GetECRStatus", "Disconnect"}));
    // The typed settings have reached the driver although nobody answered, so they are written
    // before the connection is tried.
    EXPECT_EQ(Driver->ConnectionType(), 6);
    EXPECT_EQ(Driver->ComputerName(), "10.0.0.99");
    EXPECT_EQ(Driver->TCPConnectionTimeout(), 2000);
    EXPECT_FALSE(Driver->UseIPAddress());

    SetTCPAddress(QStringLiteral("127.0.0.1"), QStringLiteral("7778"));
    VirtualBench().ClearLog();
    Click(TCPControl<QPushButton>("btnCheckConnection"));
    EXPECT_EQ(Info->text(), "Найдено устройство Касса-20К, Зав. номер: 0020000123\r\n"
                            "Для продолжения нажмите \"Далее\"");
    EXPECT_EQ(Controller().KKTName, "Касса-20К");
    EXPECT_EQ(Controller().KKTSN, "0020000123");
    EXPECT_TRUE(NextButton(*Window)->isEnabled());
    // Status, serial number and metrics are read in this order under one connection, which is
    // closed at the end.
    EXPECT_EQ(VirtualBench().Log(),
              (QStringList{"GetECRStatus", "ReadSerialNumber", "GetDeviceMetrics", "Disconnect"}));
    SaveShot(*Window, QStringLiteral("TCPParams"));

    // A failed check after a good one disables "Далее >" again.
    SetTCPAddress(QStringLiteral("127.0.0.1"), QStringLiteral("1"));
    // The address is right but nothing answers on port 1. The earlier success must not keep "Далее
    // >" enabled for settings that have just failed.
    Click(TCPControl<QPushButton>("btnCheckConnection"));
    EXPECT_FALSE(NextButton(*Window)->isEnabled());
    SetTCPAddress(QStringLiteral("127.0.0.1"), QStringLiteral("7778"));
    Click(TCPControl<QPushButton>("btnCheckConnection"));
    ClickNext();
    EXPECT_TRUE(IsShown(*Window, &TfmSelectWorkType::staticMetaObject));
    EXPECT_TRUE(Dialogs.Messages().isEmpty());
}

TEST_F(TConnectionPages, TCPCheckFailuresCloseTheLinkAndChangeNothing)
{
    GoToTCPPage();
    auto *Info = TCPControl<QLabel>("lblInfo");
    auto *Check = TCPControl<QPushButton>("btnCheckConnection");

    // No port: a clear refusal, no command, the link closed.
    SetTCPAddress(QStringLiteral("127.0.0.1"), QString());
    VirtualBench().ClearLog();
    Click(Check);
    EXPECT_EQ(Dialogs.Errors(), QStringList{"Введите номер TCP-порта."});
    // The closing call is made even though the port was refused before any command was sent.
    EXPECT_EQ(VirtualBench().Log(), QStringList{"Disconnect"});
    // Digits alone, but too large for an integer: the message names the field and quotes the text
    // as typed.
    SetTCPAddress(QStringLiteral("127.0.0.1"), QStringLiteral("99999999999"));
    Dialogs.Clear();
    Click(Check);
    EXPECT_EQ(Dialogs.Errors(), QStringList{"Поле \"Порт\": \"99999999999\" не является целым числом."});

    // The serial number cannot be read: the driver's message; label, controller and "Далее >"
    // stay as they were.
    Info->setText(QStringLiteral("прежний текст"));
    // A recognisable old value, like the label text above it, so that an overwrite by the failed
    // check would be seen.
    Controller().KKTName = QStringLiteral("прежняя");
    SetTCPAddress(QStringLiteral("127.0.0.1"), QStringLiteral("7778"));
    // The fault hits the second command. The register has already answered the status request, so
    // this is a failure halfway through and not a missing link.
    VirtualBench().InjectFault(QStringLiteral("ReadSerialNumber"), 55, true,
                               QStringLiteral("Команда не поддерживается"));
    Dialogs.Clear();
    VirtualBench().ClearLog();
    Click(Check);
    EXPECT_EQ(Dialogs.Errors(), QStringList{"Ошибка 55, Команда не поддерживается."});
    EXPECT_EQ(Info->text(), "прежний текст");
    EXPECT_EQ(Controller().KKTName, "прежняя");
    EXPECT_FALSE(NextButton(*Window)->isEnabled());
    ASSERT_FALSE(VirtualBench().Log().isEmpty());
    EXPECT_EQ(VirtualBench().Log().last(), "Disconnect");

    // Back from the page enables "Далее >" for the page shown next.
    ClickPrev();
    // The TCP page had disabled the shared button; without this reset the previous page would be
    // stuck.
    EXPECT_TRUE(NextButton(*Window)->isEnabled());
}

TEST(IPAddressEdit, HoldsTheAddressAsANumberWithTheFirstOctetHighest)
{
    TIPAddressEdit Edit;
    // C0, A8, 01 and 0A are 192, 168, 1 and 10, so the highest byte is the leftmost group.
    Edit.SetValue(0xC0A8010Au);
    EXPECT_EQ(Edit.text(), "192.168.1.10");
    EXPECT_EQ(Edit.Value(), 0xC0A8010Au);
    Edit.SetValue(0xFFFFFFFFu);
    EXPECT_EQ(Edit.Text(), "255.255.255.255");

    struct TCase
    {
        const char *Typed;
        const char *Shown; // the edit's text after typing
        quint32 Value;
    };
    // "19216811" splits as 192, 168 and 11, since a group takes three digits at most; the missing
    // fourth counts as 0, giving C0 A8 0B 00. For "300" the last digit would make the group exceed
    // 255 and is dropped, leaving 30, or 1E in the highest byte.
    const TCase Cases[] = {
        {"192.168.1.10", "192.168.1.10", 0xC0A8010Au},
        {"19216811", "192.168.11", 0xC0A80B00u}, // a fourth digit starts the next group
        {"10.0", "10.0", 0x0A000000u},           // missing groups count as 0
        {"300", "30", 0x1E000000u},              // a group above 255 is refused
        {"1.2.3.4.", "1.2.3.4", 0x01020304u},    // no fifth group
        {"a1b.2", "1.2", 0x01020000u},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Typed);
        // Keys add to what is there, so the field is emptied before each case.
        Edit.clear();
        QTest::keyClicks(&Edit, QString::fromUtf8(C.Typed));
        EXPECT_EQ(Edit.text(), QString::fromUtf8(C.Shown));
        EXPECT_EQ(Edit.Value(), C.Value);
    }

    // The driver's address text: a dotted address shows as it is, anything else as 0.0.0.0.
    Edit.SetText(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Edit.Value(), 0x7F000001u);
    Edit.SetText(QStringLiteral("kkt.local"));
    EXPECT_EQ(Edit.Text(), "0.0.0.0");
    // Converting a text is stricter than typing: fewer than four groups, or one above 255, gives
    // no address at all, whereas the edit's Value fills missing groups with 0.
    EXPECT_EQ(TIPAddressEdit::TextToAddress(QStringLiteral("1.2.3")), std::nullopt);
    EXPECT_EQ(TIPAddressEdit::TextToAddress(QStringLiteral("1.2.3.256")), std::nullopt);
}

// The register's one TCP session taken by another program: the page says so instead of "no
// link", "Далее >" stays disabled, and the check passes once the session is free.
// A refusal from a button's handler is shown at the slot: click() emits the signal without an
// event, so no application handler stands between the handler and the test.
TEST_F(TConnectionPages, RefusalsOfButtonHandlersReachTheErrorBoxAtTheSlot)
{
    OpenWindow();
    ClickNext();
    Control<QLineEdit>(Page<TfmSelectPortType>(), "edtSysAdminPassword")->clear();
    // click() runs the handler within this call, so an exception escaping it would surface right
    // here. The refusal has to be caught at the slot and shown as a message.
    EXPECT_NO_THROW(NextButton(*Window)->click());
    EXPECT_EQ(Dialogs.Errors(), QStringList{"Введите пароль системного администратора."});
    EXPECT_TRUE(IsShown(*Window, &TfmSelectPortType::staticMetaObject));

    // The driver's own password is put back, because the emptied field would block the way to the
    // TCP page.
    Control<QLineEdit>(Page<TfmSelectPortType>(), "edtSysAdminPassword")
        ->setText(QString::number(Driver->SysAdminPassword()));
    Control<QListWidget>(Page<TfmSelectPortType>(), "listBox")->setCurrentRow(1);
    ClickNext();
    ASSERT_TRUE(IsShown(*Window, &TfmTCPParams::staticMetaObject));
    SetTCPAddress(QStringLiteral("127.0.0.1"), QString());
    Dialogs.Clear();
    VirtualBench().ClearLog();
    EXPECT_NO_THROW(TCPControl<QPushButton>("btnCheckConnection")->click());
    EXPECT_EQ(Dialogs.Errors(), QStringList{"Введите номер TCP-порта."});
    // Nothing but the closing of the link: the empty port was refused before any command went out.
    EXPECT_EQ(VirtualBench().Log(), QStringList{"Disconnect"});
}

TEST_F(TConnectionPages, TCPSessionHeldByAnotherProgram)
{
    const QString Kkt2 = QStringLiteral("kkt2");
    GoToTCPPage();
    auto *Info = TCPControl<QLabel>("lblInfo");
    // Held says whether another program occupies the register's session, Text is the exact label
    // expected, and Next tells whether the wizard may go on.
    struct TCase
    {
        bool Held;
        QString Address;
        QString Text;
        bool Next;
    };
    // The second case keeps the session held but asks another address: the busy message belongs to
    // the register that is occupied, not to any failed connection. The last case frees the session
    // and checks that the same page recovers.
    const TCase Cases[] = {
        {true, QStringLiteral("127.0.0.1"),
         QStringLiteral("127.0.0.1:7778 — занят другой программой\r\n"
                        "Закройте программу, которая работает с ККТ, и проверьте связь снова"),
         false},
        // Nothing at the address: no link, held or not.
        {true, QStringLiteral("10.0.0.99"), QStringLiteral("Нет связи с устройством"), false},
        {false, QStringLiteral("127.0.0.1"),
         QStringLiteral("Найдено устройство Касса-20К, Зав. номер: ") + VirtualBench().Register(Kkt2).Serial
             + QStringLiteral("\r\nДля продолжения нажмите \"Далее\""),
         true},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Text.toStdString());
        // Set again for each case, before the click, since the page learns of the held session
        // only when it tries to connect.
        VirtualBench().EditRegister(Kkt2, [&](TVirtualRegister &R) { R.TcpHeld = Case.Held; });
        SetTCPAddress(Case.Address, QStringLiteral("7778"));
        VirtualBench().ClearLog();
        Click(TCPControl<QPushButton>("btnCheckConnection"));
        EXPECT_EQ(Info->text(), Case.Text);
        EXPECT_EQ(NextButton(*Window)->isEnabled(), Case.Next);
        ASSERT_FALSE(VirtualBench().Log().isEmpty());
        EXPECT_EQ(VirtualBench().Log().last(), "Disconnect");
        if (Case.Held && Case.Address == QLatin1String("127.0.0.1"))
            SaveShot(*Window, QStringLiteral("TCPParamsHeld"));
    }
    // A busy register is reported in the page's label; no message box interrupts the user.
    EXPECT_TRUE(Dialogs.Messages().isEmpty());
}
