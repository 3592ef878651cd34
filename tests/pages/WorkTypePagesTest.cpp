// The work-type and serial-number pages against the virtual register.
#include "controller/untController.h"
#include "core/Dialogs.h"
#include "device/untDriver.h"
#include "emulator/VirtualBench.h"
#include "pages/fmuCheckStatusBeforeCloseFN.h"
#include "pages/fmuEnterSerial.h"
#include "pages/fmuKKTParamsQ9.h"
#include "pages/fmuOFDParams.h"
#include "pages/fmuSelectClientType.h"
#include "pages/fmuSelectWorkType.h"
#include "pages/fmuTCPParams.h"
#include "support/PageTest.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// The bench's register reached over TCP.
const QString TCPRegister = QStringLiteral("kkt2");

const QStringList FourItems = {
    QStringLiteral("Фискализация новой ККТ"),
    QStringLiteral("Модернизация и фискализация старой ККТ без замены ФН"),
    QStringLiteral("Модернизация и фискализация старой ККТ с заменой ФН"),
    QStringLiteral("Закрытие архива ФН"),
};

QStringList Items(const QListWidget *AList)
{
    QStringList Result;
    for (int I = 0; I < AList->count(); ++I)
        Result.append(AList->item(I)->text());
    return Result;
}

void SetModelParam73(int AValue)
{
    VirtualBench().EditRegister(TCPRegister, [AValue](TVirtualRegister &R) { R.Model.Params[73] = AValue; });
}

void SetSerial(const QString &ASerial)
{
    VirtualBench().EditRegister(TCPRegister, [ASerial](TVirtualRegister &R) { R.Serial = ASerial; });
}

QString RegisterSerial()
{
    return VirtualBench().Register(TCPRegister).Serial;
}

// The number written, in force once the register has restarted.
QString EnteredSerial()
{
    return VirtualBench().Register(TCPRegister).PendingSerial;
}

bool LogHas(const QString &AEntryStart)
{
    const QStringList Log = VirtualBench().Log();
    return std::any_of(Log.begin(), Log.end(), [&](const QString &E) { return E.startsWith(AEntryStart); });
}

class TWorkTypePages : public TPageTest
{
protected:
    void OpenAtWorkType()
    {
        OpenWindow();
        ASSERT_TRUE(WalkToWorkType(*Window));
    }
    // On to the serial-number page with "Фискализация новой ККТ".
    void OpenAtSerial()
    {
        OpenAtWorkType();
        WorkList()->setCurrentRow(0);
        ClickNext();
        ASSERT_TRUE(IsShown(*Window, &TfmEnterSerial::staticMetaObject));
    }

    QListWidget *WorkList() { return Control<QListWidget>(Page<TfmSelectWorkType>(), "listBox"); }
    QLabel *DeviceLabel() { return Control<QLabel>(Page<TfmSelectWorkType>(), "lblDevice"); }
    QLineEdit *SerialEdit() { return Control<QLineEdit>(Page<TfmEnterSerial>(), "edtSerial"); }
    QLabel *EnteredLabel() { return Control<QLabel>(Page<TfmEnterSerial>(), "lblSerialEntered"); }
};
} // namespace

TEST_F(TWorkTypePages, ModelParameter73DecidesWhetherTheOFDSetupIsOffered)
{
    struct TCase
    {
        int Param73;
        bool OFD;
    };
    const TCase Cases[] = {{0, false}, {-1, false}, {1, true}, {19, true}};
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Param73);
        FreshBench();
        SetModelParam73(C.Param73);
        Controller().RegParams.OFDEnabled = !C.OFD;
        Controller().RegParams.INN = QStringLiteral("7707083893");
        OpenAtWorkType();
        QStringList Expected = FourItems;
        if (C.OFD)
            Expected.append(QStringLiteral("Настройка связи с ОФД"));
        EXPECT_EQ(Items(WorkList()), Expected);
        EXPECT_EQ(Controller().RegParams.OFDEnabled, C.OFD);
        EXPECT_TRUE(Controller().RegParams.INN.isEmpty()); // a new run starts here
        EXPECT_EQ(WorkList()->currentRow(), 0);
        EXPECT_TRUE(WorkList()->currentItem()->isSelected());
        EXPECT_TRUE(WorkList()->hasFocus());
        EXPECT_EQ(DeviceLabel()->text(), Controller().KKTName + ", зав. номер " + Controller().KKTSN);
        EXPECT_FALSE(Controller().KKTName.isEmpty());
        // The model parameter, then the storage's line, then the link closed.
        const QStringList Log = VirtualBench().Log();
        ASSERT_GE(Log.size(), 5);
        EXPECT_EQ(Log.mid(Log.size() - 5), (QStringList{"ReadModelParamValue N=73", "FNGetSerial", "FNGetStatus",
                                                        "FNGetExpirationTime", "Disconnect"}));
        if (C.Param73 == 19)
            SaveShot(*Window, QStringLiteral("SelectWorkType"));
        EXPECT_TRUE(Dialogs.Messages().isEmpty());
        CloseWindow();
    }
}

TEST_F(TWorkTypePages, DeviceLineWithoutConnectionFacts)
{
    OpenAtWorkType();
    Controller().KKTName.clear();
    Controller().KKTSN.clear();
    Page<TfmSelectWorkType>()->FormShow();
    EXPECT_EQ(DeviceLabel()->text(), ", зав. номер ");
}

TEST_F(TWorkTypePages, ChoiceNamesTheNextPageAndTheRoute)
{
    struct TCase
    {
        int Row; // -1: nothing selected
        bool Q9;
        TParamPageClass Target; // nullptr: stays
        bool FirstTime;
        bool NewFN;
        bool OFDSetting;
    };
    // NewFN starts true and FirstTime false on every case, so that an untouched field shows.
    const TCase Cases[] = {
        {0, false, &TfmEnterSerial::staticMetaObject, true, true, false},
        {1, false, &TfmSelectClientType::staticMetaObject, false, false, false},
        {2, false, &TfmSelectClientType::staticMetaObject, false, true, false},
        {3, false, &TfmCheckStatusBeforeCloseFN::staticMetaObject, false, true, false},
        {4, false, &TfmOFDParams::staticMetaObject, false, true, true},
        {-1, false, nullptr, false, true, false},
        {0, true, &TfmEnterSerial::staticMetaObject, true, true, false},
        {1, true, &TfmKKTParamsQ9::staticMetaObject, false, false, false},
        {2, true, &TfmKKTParamsQ9::staticMetaObject, false, true, false},
    };
    SetModelParam73(1);
    OpenAtWorkType();
    auto *Page = PageOf<TfmSelectWorkType>(*Window);
    ASSERT_EQ(WorkList()->count(), 5);
    VirtualBench().ClearLog();
    for (const TCase &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Row << (C.Q9 ? " Q9" : ""));
        TController &Ctl = Controller();
        Ctl.Q9Mode = C.Q9;
        Ctl.NextPageClass = nullptr;
        Ctl.IsOFDSettingMode = true;
        Ctl.RegParams.FirstTime = false;
        Ctl.RegParams.NewFN = true;
        WorkList()->clearSelection();
        if (C.Row >= 0)
            WorkList()->setCurrentRow(C.Row);
        Page->Next();
        EXPECT_EQ(Ctl.NextPageClass, C.Target);
        EXPECT_EQ(Ctl.RegParams.FirstTime, C.FirstTime);
        EXPECT_EQ(Ctl.RegParams.NewFN, C.NewFN);
        EXPECT_EQ(Ctl.IsOFDSettingMode, C.OFDSetting);
    }
    EXPECT_TRUE(VirtualBench().Log().isEmpty()); // the choice never talks to the register
}

TEST_F(TWorkTypePages, DriverFailureOnShowKeepsTheOldState)
{
    OpenWindow();
    ClickNext();
    Control<QListWidget>("listBox")->setCurrentRow(1);
    ClickNext();
    ASSERT_TRUE(IsShown(*Window, &TfmTCPParams::staticMetaObject));
    Click(Control<QPushButton>("btnCheckConnection"));

    Controller().RegParams.OFDEnabled = true;
    DeviceLabel()->setText(QStringLiteral("прежняя строка"));
    TVirtualFault Fault;
    Fault.Method = QStringLiteral("ReadModelParamValue");
    Fault.Param = 73;
    Fault.Code = 1;
    Fault.Description = QStringLiteral("Неизвестная команда");
    VirtualBench().InjectFault(Fault);
    VirtualBench().ClearLog();
    ClickNext();

    EXPECT_EQ(Dialogs.Errors(), QStringList{"Ошибка 1, Неизвестная команда."});
    EXPECT_EQ(Controller().CurrentPage, Page<TfmSelectWorkType>());
    EXPECT_TRUE(IsShown(*Window, &TfmSelectWorkType::staticMetaObject));
    EXPECT_EQ(FindControl<QLabel>(*Window, "lblCaption")->text(), "Выберите тип работы");
    EXPECT_EQ(Items(WorkList()), FourItems);
    EXPECT_TRUE(WorkList()->selectedItems().isEmpty());
    EXPECT_EQ(DeviceLabel()->text(), "прежняя строка");
    EXPECT_TRUE(Controller().RegParams.OFDEnabled);
    EXPECT_EQ(VirtualBench().Log(), (QStringList{"ReadModelParamValue N=73", "Disconnect"}));

    // With nothing chosen "Далее >" stays on the page.
    Controller().NextPageClass = nullptr;
    Page<TfmSelectWorkType>()->Next();
    EXPECT_EQ(Controller().NextPageClass, nullptr);
}

TEST_F(TWorkTypePages, EveryVisitBuildsTheListForTheRegisterConnectedNow)
{
    // The same session: back to the connection and on to a register without the ОФД table,
    // then to one with it again.
    SetModelParam73(1);
    OpenAtWorkType();
    ASSERT_EQ(WorkList()->count(), 5);
    for (const int Param73 : {0, 1}) {
        SCOPED_TRACE(Param73);
        WorkList()->setCurrentRow(2);
        ClickPrev();
        ASSERT_TRUE(IsShown(*Window, &TfmTCPParams::staticMetaObject));
        SetModelParam73(Param73);
        Click(Control<QPushButton>("btnCheckConnection"));
        ClickNext();
        ASSERT_TRUE(IsShown(*Window, &TfmSelectWorkType::staticMetaObject));
        QStringList Expected = FourItems;
        if (Param73 > 0)
            Expected.append(QStringLiteral("Настройка связи с ОФД"));
        EXPECT_EQ(Items(WorkList()), Expected);
        EXPECT_EQ(Controller().RegParams.OFDEnabled, Param73 > 0);
        EXPECT_EQ(WorkList()->currentRow(), 0);
    }
}

TEST(EnterSerial, ZeroSerialMeansNone)
{
    struct TCase
    {
        const char *Serial;
        bool Zero;
    };
    const TCase Cases[] = {
        {"", true}, {"0", true}, {"0000000000", true}, {"0000000001", false}, {" 0000000000", false}, {"1000", false},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(TfmEnterSerial::IsZeroSerial(QString::fromUtf8(C.Serial)), C.Zero) << C.Serial;
}

TEST(EnterSerial, ExtractSerialTakesTheThirdField)
{
    struct TCase
    {
        const char *Text;
        const char *Serial;
    };
    const TCase Cases[] = {
        {"0012345678", "0012345678"},              // one field: the text
        {"4607;0012345678", "4607;0012345678"},    // two fields: the text unchanged
        {"4607;АБВ;0012345678", "0012345678"},     // three: the third
        {"4607;АБВ;0012345678;x;y", "0012345678"}, // more: still the third
        {" a ; b ; 0012345678 ", "0012345678"},    // blanks around fields are skipped
        {"a\tb 0012", "0012"},                     // blanks inside an unquoted field end it
        {"a;;0012", "0012"},                       // two ";" in a row: an empty field
        {"a;b;", ""},                              // a ";" at the end: an empty last field
        {";;", ""},
        {"\"x;y\";\"b\";\"00\"\"12\"", "00\"12"}, // quoted fields, a doubled quote
        {"\"a;b;c", "\"a;b;c"},                   // an unclosed quote runs to the end
        {"", ""},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(TfmEnterSerial::ExtractSerial(QString::fromUtf8(C.Text)), QString::fromUtf8(C.Serial)) << C.Text;
    EXPECT_EQ(TfmEnterSerial::SplitFields(QStringLiteral("a;;b;")), (QStringList{"a", "", "b", ""}));
}

TEST_F(TWorkTypePages, SerialOfZerosOrEmptyIsWritten)
{
    const char *const Serials[] = {"0000000000", "", "0"};
    for (const char *Serial : Serials) {
        SCOPED_TRACE(Serial);
        FreshBench();
        SetSerial(QString::fromUtf8(Serial));
        Dialogs.Clear();
        OpenAtSerial();
        EXPECT_FALSE(EnteredLabel()->isVisible());
        EXPECT_TRUE(SerialEdit()->isEnabled());
        QTest::keyClicks(SerialEdit(), QStringLiteral("0012345678"));
        VirtualBench().ClearLog();
        ClickNext();
        EXPECT_EQ(Dialogs.PlainMessages(), QStringList{"Заводской номер успешно введен!\r\nПерезагрузите устройство"});
        EXPECT_EQ(EnteredSerial(), "0012345678");
        EXPECT_EQ(RegisterSerial(), QString::fromUtf8(Serial)); // the page does not restart it
        EXPECT_TRUE(LogHas(QStringLiteral("SetSerialNumber S=0012345678")));
        VirtualBench().RestartRegister(TCPRegister);
        EXPECT_EQ(RegisterSerial(), "0012345678");
        EXPECT_EQ(Controller().CurrentPage, Page<TfmSelectClientType>());
        CloseWindow();
    }
}

TEST_F(TWorkTypePages, SerialAlreadySetDisablesTheEditAndWritesNothing)
{
    SetSerial(QStringLiteral("0020000123"));
    OpenAtSerial();
    EXPECT_TRUE(EnteredLabel()->isVisible());
    EXPECT_EQ(EnteredLabel()->text(), "Внимание! Заводской номер уже введен.");
    EXPECT_FALSE(SerialEdit()->isEnabled());
    EXPECT_EQ(SerialEdit()->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(VirtualBench().Log().last(), "Disconnect");
    SaveShot(*Window, QStringLiteral("EnterSerial-Entered"));
    SerialEdit()->setText(QStringLiteral("777"));
    ClickNext();
    EXPECT_FALSE(LogHas(QStringLiteral("SetSerialNumber")));
    EXPECT_EQ(RegisterSerial(), "0020000123");
    EXPECT_EQ(Controller().CurrentPage, Page<TfmSelectClientType>());
    EXPECT_TRUE(Dialogs.Messages().isEmpty());
}

TEST_F(TWorkTypePages, SerialPageFollowsTheRegisterOnEveryVisit)
{
    // One session, three registers in turn: with a serial number, without one, with one.
    OpenAtWorkType();
    for (const bool Entered : {true, false, true}) {
        SCOPED_TRACE(Entered);
        SetSerial(Entered ? QStringLiteral("0020000123") : QString());
        WorkList()->setCurrentRow(0);
        ClickNext();
        ASSERT_TRUE(IsShown(*Window, &TfmEnterSerial::staticMetaObject));
        EXPECT_EQ(EnteredLabel()->isVisible(), Entered);
        EXPECT_EQ(SerialEdit()->isEnabled(), !Entered);
        EXPECT_EQ(SerialEdit()->palette().color(QPalette::Base),
                  QApplication::palette().color(Entered ? QPalette::Button : QPalette::Base));
        EXPECT_EQ(SerialEdit()->hasFocus(), !Entered);
        ClickPrev();
        ASSERT_TRUE(IsShown(*Window, &TfmSelectWorkType::staticMetaObject));
    }
    EXPECT_TRUE(Dialogs.Messages().isEmpty());
}

TEST_F(TWorkTypePages, SerialEditTakesTypedDigitsAndPastedLines)
{
    SetSerial(QString());
    OpenAtSerial();
    QLineEdit *Edit = SerialEdit();
    EXPECT_TRUE(Edit->hasFocus());
    QTest::keyClicks(Edit, QStringLiteral("12a-;B3 "));
    QTest::sendKeyEvent(QTest::Click, Edit, Qt::Key_unknown, QStringLiteral("ж"), Qt::NoModifier);
    EXPECT_EQ(Edit->text(), "123");
    QTest::keyClick(Edit, Qt::Key_Backspace);
    EXPECT_EQ(Edit->text(), "12");
    SaveShot(*Window, QStringLiteral("EnterSerial"));

    // A scanner's line pasted whole; its third field is written. Enter presses "Далее >".
    Edit->clear();
    QApplication::clipboard()->setText(QStringLiteral("4607;AB;0099887766"));
    QTest::keyClick(Edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Edit->text(), "4607;AB;0099887766");
    Controller().Q9Mode = true;
    QTest::keyClick(Edit, Qt::Key_Return);
    EXPECT_EQ(EnteredSerial(), "0099887766");
    EXPECT_EQ(Controller().CurrentPage, Page<TfmKKTParamsQ9>());
}

TEST_F(TWorkTypePages, EmptySerialEditWritesNothing)
{
    SetSerial(QString());
    OpenAtSerial();
    VirtualBench().ClearLog();
    ClickNext();
    EXPECT_FALSE(LogHas(QStringLiteral("SetSerialNumber")));
    EXPECT_TRUE(Dialogs.Messages().isEmpty());
    EXPECT_EQ(Controller().CurrentPage, Page<TfmSelectClientType>());
}

TEST_F(TWorkTypePages, SerialPageDriverFailureOnShowKeepsLabelAndEdit)
{
    // First visit with a serial number set: label shown, edit disabled.
    SetSerial(QStringLiteral("0020000123"));
    OpenAtSerial();
    ClickPrev();
    SetSerial(QString());
    VirtualBench().InjectFault(QStringLiteral("ReadSerialNumber"), 2, true, QStringLiteral("Сбой чтения"));
    VirtualBench().ClearLog();
    WorkList()->setCurrentRow(0);
    ClickNext();
    EXPECT_EQ(Dialogs.Errors(), QStringList{"Ошибка 2, Сбой чтения."});
    EXPECT_EQ(Controller().CurrentPage, Page<TfmEnterSerial>());
    EXPECT_TRUE(IsShown(*Window, &TfmEnterSerial::staticMetaObject));
    EXPECT_FALSE(EnteredLabel()->isHidden());
    EXPECT_FALSE(SerialEdit()->isEnabled());
    EXPECT_EQ(VirtualBench().Log(), (QStringList{"ReadSerialNumber", "Disconnect"}));
}

TEST_F(TWorkTypePages, SerialPageDriverFailureInNextStopsTheStep)
{
    struct TCase
    {
        const char *Method;
        int Code;
        const char *Description;
    };
    const TCase Cases[] = {
        {"ReadSerialNumber", 2, "Неверное состояние ФН"},
        {"SetSerialNumber", 51, "Некорректный параметр в команде"},
    };
    SetSerial(QString());
    OpenAtSerial();
    SerialEdit()->setText(QStringLiteral("0012345678"));
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Method);
        Dialogs.Clear();
        VirtualBench().ClearLog();
        VirtualBench().InjectFault(QString::fromUtf8(C.Method), C.Code, true, QString::fromUtf8(C.Description));
        ClickNext();
        EXPECT_EQ(Dialogs.Errors(),
                  QStringList{QStringLiteral("Ошибка %1, %2.").arg(C.Code).arg(QString::fromUtf8(C.Description))});
        EXPECT_TRUE(Dialogs.PlainMessages().isEmpty());
        EXPECT_TRUE(IsShown(*Window, &TfmEnterSerial::staticMetaObject));
        EXPECT_TRUE(RegisterSerial().isEmpty());
        ASSERT_FALSE(VirtualBench().Log().isEmpty());
        EXPECT_EQ(VirtualBench().Log().last(), "Disconnect");
    }
}

namespace {
QString Day(int ADaysFromToday)
{
    return QDate::currentDate().addDays(ADaysFromToday).toString(QStringLiteral("dd.MM.yyyy"));
}
} // namespace

// The storage's line under the choices: serial number, phase and validity end, in red with the
// reason when the validity ends within 30 days or the storage raises one of its flags.
TEST_F(TWorkTypePages, StorageLineAndItsWarnings)
{
    struct TCase
    {
        const char *Name;
        std::function<void(TVirtualFiscalStorage &)> Edit;
        QString Tail; // after "ФН <serial>: "
        bool Red;
    };
    const auto Valid = [](int ADays) {
        return [ADays](TVirtualFiscalStorage &FN) { FN.ValidUntil = QDate::currentDate().addDays(ADays); };
    };
    const TCase Cases[] = {
        {"registered, a year left", Valid(400), QStringLiteral("зарегистрирован, действует до ") + Day(400), false},
        {"31 days left", Valid(31), QStringLiteral("зарегистрирован, действует до ") + Day(31), false},
        {"30 days left", Valid(30),
         QStringLiteral("зарегистрирован, действует до ") + Day(30)
             + QStringLiteral("; срок действия истекает через 30 дн."),
         true},
        {"2 days left: the storage asks for its replacement", Valid(2),
         QStringLiteral("зарегистрирован, действует до ") + Day(2)
             + QStringLiteral("; требуется срочная замена ФН; срок действия истекает через 2 дн."),
         true},
        {"expired", Valid(-1),
         QStringLiteral("зарегистрирован, действует до ") + Day(-1)
             + QStringLiteral("; требуется срочная замена ФН; срок действия истек"),
         true},
        {"urgent replacement",
         [](TVirtualFiscalStorage &FN) {
             FN.ValidUntil = QDate::currentDate().addDays(400);
             FN.UrgentReplacement = true;
         },
         QStringLiteral("зарегистрирован, действует до ") + Day(400) + QStringLiteral("; требуется срочная замена ФН"),
         true},
        {"memory nearly full",
         [](TVirtualFiscalStorage &FN) {
             FN.ValidUntil = QDate::currentDate().addDays(400);
             FN.MemoryNearlyFull = true;
         },
         QStringLiteral("зарегистрирован, действует до ") + Day(400) + QStringLiteral("; память ФН почти заполнена"),
         true},
        {"a document waiting 31 days for the ОФД",
         [](TVirtualFiscalStorage &FN) {
             FN.ValidUntil = QDate::currentDate().addDays(400);
             FN.Unsent = 1;
             FN.FirstUnsent = QDateTime::currentDateTime().addDays(-31);
         },
         QStringLiteral("зарегистрирован, действует до ") + Day(400)
             + QStringLiteral("; документ ждет отправки в ОФД более 30 дней"),
         true},
        {"a document waiting 29 days",
         [](TVirtualFiscalStorage &FN) {
             FN.ValidUntil = QDate::currentDate().addDays(400);
             FN.Unsent = 1;
             FN.FirstUnsent = QDateTime::currentDateTime().addDays(-29);
         },
         QStringLiteral("зарегистрирован, действует до ") + Day(400), false},
        {"not registered",
         [](TVirtualFiscalStorage &FN) {
             FN.State = TFNState::NotRegistered;
             FN.ValidUntil = QDate::currentDate().addDays(400);
         },
         QStringLiteral("не зарегистрирован, действует до ") + Day(400), false},
        {"archive closed",
         [](TVirtualFiscalStorage &FN) {
             FN.State = TFNState::ArchiveClosed;
             FN.ValidUntil = QDate::currentDate().addDays(400);
         },
         QStringLiteral("архив закрыт, действует до ") + Day(400), false},
        {"no end known", [](TVirtualFiscalStorage &FN) { FN.ValidUntil = QDate(); }, QStringLiteral("зарегистрирован"),
         false},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        FreshBench();
        VirtualBench().EditRegister(TCPRegister, [&](TVirtualRegister &R) {
            R.FN.State = TFNState::Registered;
            Case.Edit(R.FN);
        });
        OpenAtWorkType();
        auto *Line = Control<QLabel>(Page<TfmSelectWorkType>(), "lblFN");
        ASSERT_TRUE(Line);
        EXPECT_EQ(Line->text(), QStringLiteral("ФН ") + VirtualBench().FiscalStorage(TCPRegister).Serial
                                    + QStringLiteral(": ") + Case.Tail);
        EXPECT_EQ(Line->palette().color(QPalette::WindowText) == QColor(Qt::red), Case.Red);
        EXPECT_TRUE(Line->isVisible());
        // Under the choices, not over them.
        EXPECT_GT(Line->geometry().top(), WorkList()->geometry().bottom());
        if (QLatin1String(Case.Name) == QLatin1String("30 days left"))
            SaveShot(*Window, QStringLiteral("SelectWorkTypeFNEnding"));
        EXPECT_TRUE(Dialogs.Messages().isEmpty());
        CloseWindow();
    }

    // A storage that cannot be read is said so on the page; the choice is still there.
    FreshBench();
    VirtualBench().InjectFault(QStringLiteral("FNGetExpirationTime"), 200, true, QStringLiteral("Сбой для проверки"));
    OpenAtWorkType();
    auto *Line = Control<QLabel>(Page<TfmSelectWorkType>(), "lblFN");
    EXPECT_EQ(Line->text(), QStringLiteral("ФН: не удалось прочитать состояние (Ошибка 200, Сбой для проверки)"));
    EXPECT_EQ(Line->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(Dialogs.Messages().isEmpty());
    EXPECT_EQ(Items(WorkList()).size(), 5);
    EXPECT_EQ(VirtualBench().Log().last(), "Disconnect");
}

// Before a re-registration with the same storage whose validity ends within 30 days, a
// "Внимание" box; the walk goes on as chosen.
TEST_F(TWorkTypePages, ReregistrationOnAStorageNearItsEnd)
{
    struct TCase
    {
        int Item;
        int DaysLeft;
        QString Warning;
    };
    const QString Advice = QStringLiteral(
        "\r\nПосле этой даты ККТ не сможет работать с этим ФН. Рассмотрите перерегистрацию с заменой ФН.");
    const TCase Cases[] = {
        {1, 400, QString()},
        {1, 31, QString()},
        {1, 30,
         QStringLiteral("Срок действия ФН %1 истекает ") + Day(30) + QStringLiteral(" (через 30 дн.).") + Advice},
        {1, 0, QStringLiteral("Срок действия ФН %1 истекает ") + Day(0) + QStringLiteral(" (через 0 дн.).") + Advice},
        {1, -3, QStringLiteral("Срок действия ФН %1 истек ") + Day(-3) + u'.' + Advice},
        // With a new storage, or for anything else, the old storage's end does not matter.
        {2, 10, QString()},
        {0, 10, QString()},
        {3, 10, QString()},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(testing::Message() << "item " << Case.Item << ", " << Case.DaysLeft << " days");
        FreshBench();
        VirtualBench().EditRegister(TCPRegister, [&](TVirtualRegister &R) {
            R.FN.State = TFNState::Registered;
            R.FN.ValidUntil = QDate::currentDate().addDays(Case.DaysLeft);
        });
        OpenAtWorkType();
        Dialogs.Clear();
        WorkList()->setCurrentRow(Case.Item);
        ClickNext();
        EXPECT_FALSE(IsShown(*Window, &TfmSelectWorkType::staticMetaObject));
        if (Case.Warning.isEmpty()) {
            EXPECT_TRUE(Dialogs.Messages().isEmpty()) << Dialogs.Errors().join(u'\n').toStdString();
        } else {
            ASSERT_EQ(Dialogs.Messages().size(), 1);
            EXPECT_EQ(Dialogs.Messages().first().Title, QStringLiteral("Внимание"));
            // It does not stop the work: the warning icon, not the error icon.
            EXPECT_EQ(Dialogs.Messages().first().Kind, TMessageKind::Warning);
            EXPECT_EQ(Dialogs.Messages().first().Text,
                      Case.Warning.arg(VirtualBench().FiscalStorage(TCPRegister).Serial));
            EXPECT_FALSE(Dialogs.Messages().first().Text.contains(QStringLiteral("..")));
        }
        CloseWindow();
    }
}
