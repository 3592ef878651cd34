// The registration data pages (client type, ФФД, place of installation, ИНН/РНМ, tax systems
// and work modes) in the real main window against the virtual register.
#include "support/BenchData.h"
#include "support/PageTest.h"

#include "base/Exceptions.h"
#include "core/Dialogs.h"
#include "device/untDriver.h"
#include "emulator/VirtualRegister.h"
#include "pages/fmuFFD.h"
#include "pages/fmuFiscalizationBefore.h"
#include "pages/fmuINN.h"
#include "pages/fmuOFDParams.h"
#include "pages/fmuSelectClientType.h"
#include "pages/fmuUserParams.h"
#include "pages/fmuWorkMode.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {
const QString Kkt = QStringLiteral("kkt1");
const QString KktSerial = QStringLiteral("0012345678"); // given to it by the fixture
// Valid registration numbers of kkt1 for the two taxpayers the tests use.
QString RNMOf(const QString &AINN)
{
    return ValidRNM(QStringLiteral("1"), AINN, KktSerial);
}

// Every field of the record, to see that a refused step stored nothing.
QStringList Dump(const TRegParams &P)
{
    QStringList L;
    L << QString::number(P.FirstTime) << QString::number(P.OFDEnabled) << QString::number(P.NewFN) << P.INN << P.RNM
      << P.User << P.Cashier << P.Address << QString::number(P.TaxSystem) << QString::number(P.Agent)
      << QString::number(P.WorkMode) << P.AutomatNumber << QString::number(P.ReasonCode) << QString::number(P.FFD)
      << P.TaxOfficeURL << P.SenderEmail << P.PayPlace << P.OFDName << P.OFDUrl << P.OFDINN << P.OFDServer
      << QString::number(P.OFDPort) << P.CashierINN;
    return L;
}

} // namespace

class TDataPages : public TPageTest
{
protected:
    void SetUp() override
    {
        TPageTest::SetUp();
        VirtualBench().EditRegister(Kkt, [](TVirtualRegister &R) { R.Serial = KktSerial; });
        OpenWindow(true);
        CreateAdminDriver();
        StartRun(true, false);
        Dialogs.Clear();
        VirtualBench().ClearLog();
    }

    // What the work-type page leaves behind at the start of a run.
    static void StartRun(bool AFirstTime, bool ANewFN, bool AOFDEnabled = true)
    {
        Controller().ClearRegParams();
        Controller().RegParams.FirstTime = AFirstTime;
        Controller().RegParams.NewFN = ANewFN;
        Controller().RegParams.OFDEnabled = AOFDEnabled;
    }
    // Puts a register of another model in the place of kkt1.
    static void UseModel(const QString &AModel) { VirtualBench().AddRegister(MakeVirtualRegister(Kkt, AModel)); }
    static int Table(int ALogical) { return VirtualBench().Register(Kkt).RealTable(ALogical); }
    static void SetField(int ALogical, int AField, const QVariant &AValue)
    {
        VirtualBench().SetTableValue(Kkt, Table(ALogical), 1, AField, AValue);
    }
    static void FailRead(int ALogical, int AField, int ACode)
    {
        TVirtualFault Fault;
        Fault.Method = QStringLiteral("ReadTable");
        Fault.Table = Table(ALogical);
        Fault.Field = AField;
        Fault.Code = ACode;
        VirtualBench().InjectFault(Fault);
    }
    static bool ReadsField(int ALogical, int AField)
    {
        return VirtualBench().Log().contains(
            QStringLiteral("ReadTable T=%1 R=1 F=%2").arg(Table(ALogical)).arg(AField));
    }

    // The register was registered with these tax systems and work modes.
    static void Registered(int ATaxType, int AWorkMode)
    {
        VirtualBench().EditRegister(Kkt, [&](TVirtualRegister &R) {
            R.FN.State = TFNState::Registered;
            TVirtualDocument D;
            D.Number = 1;
            D.Kind = TVirtualDocument::Registration;
            D.DateTime = QDateTime(QDate(2024, 1, 10), QTime(12, 0));
            D.FiscalSign = QStringLiteral("1234567890");
            D.INN = QStringLiteral("7707083893");
            D.RNM = RNMOf(D.INN);
            D.TaxType = ATaxType;
            D.WorkMode = AWorkMode;
            D.ReasonCode = 0;
            R.FN.Documents.append(D);
            R.FN.LastDocument = 1;
        });
    }
};

// --- client type -----------------------------------------------------------------------------

TEST_F(TDataPages, ClientTypeSelectsTheFirstItemAndSetsYur)
{
    auto *Page = Show<TfmSelectClientType>();
    auto *List = Control<QListWidget>(Page, "listBox");
    ASSERT_EQ(List->count(), 2);
    EXPECT_EQ(List->item(0)->text(), "Юридическое лицо");
    EXPECT_EQ(List->item(1)->text(), "Индивидуальный предприниматель");
    EXPECT_TRUE(List->item(0)->isSelected());
    EXPECT_EQ(Page->focusWidget(), List);
    EXPECT_EQ(List->x(), (Page->width() - List->width()) / 2);

    EXPECT_EQ(NextError(Page), "");
    EXPECT_TRUE(Controller().Yur);
    EXPECT_EQ(Controller().NextPageClass, &TfmFFD::staticMetaObject);

    List->setCurrentRow(1);
    NextError(Page);
    EXPECT_FALSE(Controller().Yur);

    // Coming back selects the first item again.
    Show<TfmSelectClientType>();
    EXPECT_TRUE(List->item(0)->isSelected());
}

TEST_F(TDataPages, ClientTypeDoubleClickGoesOn)
{
    auto *Page = Show<TfmSelectClientType>();
    auto *List = Control<QListWidget>(Page, "listBox");
    const QRect Row = List->visualItemRect(List->item(1));
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, Row.center());
    QTest::mouseDClick(List->viewport(), Qt::LeftButton, {}, Row.center());
    EXPECT_EQ(Shown(), "TfmFFD");
    EXPECT_FALSE(Controller().Yur);
    EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join('\n').toStdString();
}

// --- ФФД ---------------------------------------------------------------------------------------

TEST_F(TDataPages, FFDFollowsTheRegisterUpToCode2)
{
    auto *Page = Window->PageOfClass(&TfmFFD::staticMetaObject);
    auto *Box = Control<QComboBox>(Page, "cbbFFD");
    ASSERT_EQ(Box->count(), 3);
    EXPECT_EQ(Box->itemText(0), "0.  ФФД 1.0 beta");
    EXPECT_EQ(Box->itemText(1), "1.  ФФД 1.0 New ");
    EXPECT_EQ(Box->itemText(2), "2.  ФФД 1.05");
    EXPECT_FALSE(Box->isEditable());

    struct TCase
    {
        int Register;
        int Before;
        int Shown;
    };
    const TCase Cases[] = {{0, 2, 0}, {1, 0, 1}, {2, 0, 2}, {3, 1, 1}, {7, 0, 0}};
    for (const TCase &Case : Cases) {
        SetField(17, 17, Case.Register); // the ФФД field of this model
        Box->setCurrentIndex(Case.Before);
        VirtualBench().ClearLog();
        Show<TfmFFD>();
        EXPECT_EQ(Box->currentIndex(), Case.Shown) << Case.Register;
        EXPECT_TRUE(EndsDisconnected());
        NextError(Page);
        EXPECT_EQ(Controller().RegParams.FFD, Case.Shown);
        EXPECT_EQ(Controller().NextPageClass, &TfmOFDParams::staticMetaObject);
    }
    EXPECT_TRUE(Dialogs.Errors().isEmpty());
}

TEST_F(TDataPages, FFDShowsTheFirmwareDateWarning)
{
    const QDate SoftDate(2016, 3, 9);
    VirtualBench().EditRegister(Kkt, [&](TVirtualRegister &R) { R.SoftDate = SoftDate; });
    auto *Page = Show<TfmFFD>();
    EXPECT_EQ(Control<QLabel>(Page, "lblInfo")->text(),
              "Внимание! Для фискализации ККТ с ФФД 1.05 рекомендуется прошивка от 14.06.2017 или выше\r\n"
              "Текущая версия прошивки: "
                  + QLocale().toString(SoftDate, QLocale::ShortFormat));
    EXPECT_TRUE(VirtualBench().Log().contains("GetECRStatus"));
}

TEST_F(TDataPages, FFDListsTheLaterVersionsOnlyForARegisterThatReportsThem)
{
    struct TCase
    {
        const char *Name;
        QString Model;
        int Versions; // model parameter 80; -1: the model has none
        int Register; // the register's ФФД code
        QStringList Items;
        int Shown;
        int Stored;
    };
    const QStringList Described = {"0.  ФФД 1.0 beta", "1.  ФФД 1.0 New ", "2.  ФФД 1.05"};
    const TCase Cases[] = {
        {"described", VirtualModelWithOFD, -1, 2, Described, 2, 2},
        {"1.1 and 1.2", VirtualModelFFD12, 28, 4, Described + QStringList{"3.  ФФД 1.1", "4.  ФФД 1.2"}, 4, 4},
        {"1.2 without 1.1", VirtualModelFFD12, 20, 4, Described + QStringList{"4.  ФФД 1.2"}, 3, 4},
        {"1.1 only", VirtualModelFFD12, 12, 3, Described + QStringList{"3.  ФФД 1.1"}, 3, 3},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        UseModel(Case.Model);
        VirtualBench().EditRegister(Kkt, [&](TVirtualRegister &R) {
            if (Case.Versions >= 0)
                R.Model.Params[FFDVersionsModelParam] = Case.Versions;
        });
        SetField(17, 17, Case.Register);
        auto *Page = Show<TfmFFD>();
        auto *Box = Control<QComboBox>(Page, "cbbFFD");
        QStringList Items;
        for (int I = 0; I < Box->count(); ++I)
            Items.append(Box->itemText(I));
        EXPECT_EQ(Items, Case.Items);
        EXPECT_EQ(Box->currentIndex(), Case.Shown);
        EXPECT_TRUE(EndsDisconnected());
        EXPECT_EQ(NextError(Page), "");
        EXPECT_EQ(Controller().RegParams.FFD, Case.Stored);
    }
    EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join('\n').toStdString();

    // Any answer but "no such parameter" is a failure the user sees.
    TVirtualFault Fault;
    Fault.Method = QStringLiteral("ReadModelParamValue");
    Fault.Param = FFDVersionsModelParam;
    Fault.Code = 200;
    VirtualBench().InjectFault(Fault);
    Show<TfmFFD>();
    ASSERT_EQ(Dialogs.Errors().size(), 1);
    EXPECT_TRUE(Dialogs.Errors()[0].startsWith(DriverError(200))) << Dialogs.Errors()[0].toStdString();
    EXPECT_TRUE(EndsDisconnected());
}

// A register that lists its versions: the page itself refuses a version it does not support,
// in the register's words, and the firmware note of ФФД 1.05 is there with 1.05 alone; a
// register without the list has every item and the note as before.
TEST_F(TDataPages, FFDPageRefusesAVersionTheRegisterDoesNotList)
{
    struct TCase
    {
        const char *Name;
        int Versions; // model parameter 80; -1: none
        int Item;
        QString Error;
        bool Note;
    };
    const QString Refused = QStringLiteral("Версия ФФД не поддерживается ККТ: ");
    const TCase Cases[] = {
        {"1.0 beta, listed versions", 28, 0, Refused + "0. ФФД 1.0 beta", false},
        {"1.0 new, listed versions", 28, 1, Refused + "1. ФФД 1.0 New", false},
        {"1.05, listed versions", 28, 2, "", true},
        {"1.1, listed versions", 28, 3, "", false},
        {"1.2, listed versions", 28, 4, "", false},
        {"1.05 not listed", 24, 2, Refused + "2. ФФД 1.05", true},
        {"1.0 beta, no list", -1, 0, "", true},
        {"1.05, no list", -1, 2, "", true},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        UseModel(Case.Versions < 0 ? VirtualModelWithOFD : VirtualModelFFD12);
        VirtualBench().EditRegister(Kkt, [&](TVirtualRegister &R) {
            if (Case.Versions >= 0)
                R.Model.Params[FFDVersionsModelParam] = Case.Versions;
        });
        auto *Page = Show<TfmFFD>();
        auto *Box = Control<QComboBox>(Page, "cbbFFD");
        Box->setCurrentIndex(Case.Item);
        EXPECT_EQ(Control<QLabel>(Page, "lblInfo")->isVisible(), Case.Note);
        Dialogs.Clear();
        ClickNext();
        if (Case.Error.isEmpty()) {
            EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join('\n').toStdString();
            EXPECT_NE(Shown(), "TfmFFD");
            EXPECT_EQ(Controller().RegParams.FFD, Box->itemData(Case.Item).toInt());
        } else {
            EXPECT_EQ(Dialogs.Errors(), QStringList{Case.Error + u'.'});
            EXPECT_EQ(Shown(), "TfmFFD");
        }
    }
}

// --- place of installation --------------------------------------------------------------------

TEST_F(TDataPages, UserParamsShowRegisterValuesAsReadOrStoredOnes)
{
    SetField(18, 7, QStringLiteral("  ООО \"Ромашка\" "));
    SetField(18, 8, QStringLiteral("Иванов"));
    SetField(18, 9, QStringLiteral("г. Москва"));
    SetField(18, 14, QStringLiteral("Магазин"));
    SetField(18, 15, QStringLiteral("shop@example.ru"));
    auto *Page = Show<TfmUserParams>();
    EXPECT_EQ(Control<QLineEdit>(Page, "edtUser")->text(), "  ООО \"Ромашка\" ");
    EXPECT_EQ(Control<QLineEdit>(Page, "edtOperator")->text(), "Иванов");
    EXPECT_EQ(Control<QLineEdit>(Page, "edtAddress")->text(), "г. Москва");
    EXPECT_EQ(Control<QLineEdit>(Page, "edtPaymentPlace")->text(), "Магазин");
    EXPECT_EQ(Control<QLineEdit>(Page, "edtSenderEmail")->text(), "shop@example.ru");
    EXPECT_EQ(Control<QLineEdit>(Page, "edtPaymentPlace")->maxLength(), 256);
    EXPECT_EQ(Control<QLineEdit>(Page, "edtSenderEmail")->maxLength(), 64);
    EXPECT_TRUE(EndsDisconnected());

    // Stored values win; the register is read only for the empty ones.
    TRegParams &P = Controller().RegParams;
    P.User = QStringLiteral("ИП Петров");
    P.PayPlace = QStringLiteral("Киоск");
    VirtualBench().ClearLog();
    Show<TfmUserParams>();
    EXPECT_EQ(Control<QLineEdit>(Page, "edtUser")->text(), "ИП Петров");
    EXPECT_EQ(Control<QLineEdit>(Page, "edtPaymentPlace")->text(), "Киоск");
    EXPECT_EQ(Control<QLineEdit>(Page, "edtOperator")->text(), "Иванов");
    EXPECT_FALSE(ReadsField(18, 7));
    EXPECT_FALSE(ReadsField(18, 14));
    EXPECT_TRUE(ReadsField(18, 8));
    EXPECT_TRUE(ReadsField(18, 15));
}

TEST_F(TDataPages, UserParamsOnAModelWithoutTheNewFields)
{
    UseModel(VirtualModelNoOFD);
    SetField(18, 7, QStringLiteral("ООО Лето"));
    auto *Page = Show<TfmUserParams>();
    EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join('\n').toStdString();
    EXPECT_EQ(Control<QLineEdit>(Page, "edtUser")->text(), "ООО Лето");
    EXPECT_EQ(Control<QLineEdit>(Page, "edtPaymentPlace")->text(), "");
    EXPECT_EQ(Control<QLineEdit>(Page, "edtSenderEmail")->text(), "");
    EXPECT_TRUE(EndsDisconnected());
}

TEST_F(TDataPages, UserParamsChecksAndStores)
{
    struct TCase
    {
        int FFD;
        const char *User, *Operator, *Address, *PayPlace, *Email;
        const char *Error;
    };
    const TCase Cases[] = {
        {2, "ООО", "Кассир", "Адрес", "Место", "a@b.ru", ""},
        {2, "", "Кассир", "Адрес", "Место", "a@b.ru", "Введите значение \"Наименование организации\"!"},
        {2, "ООО", "", "Адрес", "Место", "a@b.ru", "Введите значение \"Имя оператора\"!"},
        {2, "ООО", "Кассир", "", "Место", "a@b.ru", "Введите значение \"Адрес организации\"!"},
        {2, "ООО", "Кассир", "Адрес", "", "a@b.ru", "Введите значение \"Место расчетов\"!"},
        {2, "ООО", "Кассир", "Адрес", "Место", "", "Введите значение \"E-mail отправителя\"!"},
        {2, "", "", "", "", "", "Введите значение \"Наименование организации\"!"},
        {1, "ООО", "Кассир", "Адрес", "", "", ""},
        {0, "ООО", "Кассир", "Адрес", "", "", ""},
        {0, "ООО", "Кассир", "", "", "", "Введите значение \"Адрес организации\"!"},
        {2, " ", " ", " ", " ", " ", ""}, // blanks count as a value
    };
    auto *Page = Show<TfmUserParams>();
    for (const TCase &Case : Cases) {
        StartRun(true, false);
        Controller().RegParams.FFD = Case.FFD;
        Control<QLineEdit>(Page, "edtUser")->setText(QString::fromUtf8(Case.User));
        Control<QLineEdit>(Page, "edtOperator")->setText(QString::fromUtf8(Case.Operator));
        Control<QLineEdit>(Page, "edtAddress")->setText(QString::fromUtf8(Case.Address));
        Control<QLineEdit>(Page, "edtPaymentPlace")->setText(QString::fromUtf8(Case.PayPlace));
        Control<QLineEdit>(Page, "edtSenderEmail")->setText(QString::fromUtf8(Case.Email));
        const QStringList Before = Dump(Controller().RegParams);
        const QString Error = NextError(Page);
        const std::string Name = std::string(Case.Error) + " / ФФД " + std::to_string(Case.FFD);
        EXPECT_EQ(Error, QString::fromUtf8(Case.Error)) << Name;
        const TRegParams &P = Controller().RegParams;
        if (Error.isEmpty()) {
            EXPECT_EQ(P.User, QString::fromUtf8(Case.User)) << Name;
            EXPECT_EQ(P.Cashier, QString::fromUtf8(Case.Operator)) << Name;
            EXPECT_EQ(P.Address, QString::fromUtf8(Case.Address)) << Name;
            EXPECT_EQ(P.PayPlace, QString::fromUtf8(Case.PayPlace)) << Name;
            EXPECT_EQ(P.SenderEmail, QString::fromUtf8(Case.Email)) << Name;
            EXPECT_EQ(Controller().NextPageClass, &TfmINN::staticMetaObject) << Name;
        } else {
            EXPECT_EQ(Dump(P), Before) << Name;
            EXPECT_EQ(Controller().NextPageClass, nullptr) << Name;
        }
    }
}

// --- ИНН and РНМ -------------------------------------------------------------------------------

TEST_F(TDataPages, INNPageByKindOfRegistration)
{
    SetField(18, 2, QStringLiteral(" 7707083893  "));
    SetField(18, 3, QString(RNMOf(ValidINN) + u' '));
    struct TCase
    {
        bool FirstTime, NewFN, Yur;
        bool Enabled, Warning;
        int MaxLength;
        QString INN, RNM;
    };
    const TCase Cases[] = {
        {true, false, true, true, false, 10, "", ""},
        {true, true, false, true, false, 12, "", ""}, // a stale NewFN does not matter
        {false, true, true, true, false, 10, ValidINN, RNMOf(ValidINN)},
        {false, false, false, false, true, 12, ValidINN, RNMOf(ValidINN)},
        // A first registration after that one: the warning has gone, the edits are open again.
        {true, false, true, true, false, 10, "", ""},
    };
    for (const TCase &Case : Cases) {
        StartRun(Case.FirstTime, Case.NewFN);
        Controller().RegParams.INN = QStringLiteral("111"); // never shown here
        Controller().Yur = Case.Yur;
        auto *Page = Window->PageOfClass(&TfmINN::staticMetaObject);
        Control<QLineEdit>(Page, "edtINN")->setText(QStringLiteral("99"));
        VirtualBench().ClearLog();
        Show<TfmINN>();
        auto *INN = Control<QLineEdit>(Page, "edtINN");
        auto *RNM = Control<QLineEdit>(Page, "edtRNM");
        const std::string Name = std::to_string(Case.FirstTime) + std::to_string(Case.NewFN) + std::to_string(Case.Yur);
        EXPECT_EQ(INN->isEnabled(), Case.Enabled) << Name;
        EXPECT_EQ(RNM->isEnabled(), Case.Enabled) << Name;
        EXPECT_EQ(Control<QLabel>(Page, "lblInfo")->isVisible(), Case.Warning) << Name;
        EXPECT_EQ(INN->maxLength(), Case.MaxLength) << Name;
        EXPECT_EQ(RNM->maxLength(), 20) << Name;
        EXPECT_EQ(INN->text(), Case.INN) << Name;
        EXPECT_EQ(RNM->text(), Case.RNM) << Name;
        EXPECT_EQ(ReadsField(18, 2), !Case.FirstTime) << Name;
        if (!Case.FirstTime) {
            EXPECT_TRUE(EndsDisconnected()) << Name;
        }
        if (Case.Enabled) {
            EXPECT_EQ(Page->focusWidget(), INN) << Name;
            EXPECT_EQ(INN->cursorPosition(), 0) << Name;
            EXPECT_FALSE(INN->hasSelectedText()) << Name;
        }
    }
    EXPECT_TRUE(Dialogs.Errors().isEmpty());
    EXPECT_EQ(Control<QLabel>(Window->PageOfClass(&TfmINN::staticMetaObject), "lblInfo")->text(),
              "Внимание! Менять ИНН и РНМ при перерегистрации без замены ФН нельзя!");
}

TEST_F(TDataPages, INNEditsTakeDigitsOnly)
{
    auto *Page = Show<TfmINN>();
    for (const char *Name : {"edtINN", "edtRNM"}) {
        auto *Edit = Control<QLineEdit>(Page, Name);
        QTest::keyClicks(Edit, QStringLiteral("12a-3 4,5"));
        QKeyEvent Cyrillic(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("б"));
        QApplication::sendEvent(Edit, &Cyrillic);
        QTest::keyClick(Edit, Qt::Key_Backspace);
        EXPECT_EQ(Edit->text(), "1234") << Name;
    }
}

TEST_F(TDataPages, INNChecks)
{
    const QString Person = QStringLiteral("500100732259");
    QString WrongCheck = RNMOf(ValidINN);
    WrongCheck[15] = WrongCheck[15] == u'9' ? u'0' : QChar(WrongCheck[15].unicode() + 1);
    const QString BadRNMCheck =
        QStringLiteral("Введен некорректный РНМ: его контрольное значение не соответствует ИНН ");
    struct TCase
    {
        bool Yur;
        QString INN, RNM;
        QString Error;
    };
    const TCase Cases[] = {
        {true, ValidINN, RNMOf(ValidINN), ""},
        {true, "7707083894", RNMOf(ValidINN), "Введен некорректный ИНН!"},
        {false, Person, RNMOf(Person), ""},
        {false, "500100732266", RNMOf(Person), "Введен некорректный ИНН!"}, // 12th digit fits, 11th does not
        {false, "500100732258", RNMOf(Person), "Введен некорректный ИНН!"},
        {false, ValidINN, RNMOf(ValidINN), ""}, // a 10-digit number is still fine for a person
        {false, "77070838931", RNMOf(ValidINN), "Введен некорректный ИНН!"},
        {true, "", "1", "Введен некорректный ИНН!"},
        {true, ValidINN, "", "Введите РНМ!"},
        {true, "7707083894", "", "Введен некорректный ИНН!"}, // the ИНН is checked first
        // The РНМ: 16 digits whose check value fits the ИНН and the register's serial number.
        {true, ValidINN, "1",
         "Введен некорректный РНМ: он состоит из 16 цифр (10 цифр порядкового номера и 6 цифр контрольного "
         "значения), введено цифр: 1"},
        {true, ValidINN, RNMOf(ValidINN) + "0",
         "Введен некорректный РНМ: он состоит из 16 цифр (10 цифр порядкового номера и 6 цифр контрольного "
         "значения), введено цифр: 17"},
        {true, ValidINN, WrongCheck, BadRNMCheck + ValidINN + " и заводскому номеру ККТ " + KktSerial},
        {false, Person, RNMOf(ValidINN), BadRNMCheck + Person + " и заводскому номеру ККТ " + KktSerial},
        {true, ValidINN, ValidRNM("1", ValidINN, "0012345679"),
         BadRNMCheck + ValidINN + " и заводскому номеру ККТ " + KktSerial},
    };
    auto *Page = Show<TfmINN>();
    for (const TCase &Case : Cases) {
        StartRun(true, false);
        Controller().Yur = Case.Yur;
        Show<TfmINN>();
        QTest::keyClicks(Control<QLineEdit>(Page, "edtINN"), Case.INN);
        QTest::keyClicks(Control<QLineEdit>(Page, "edtRNM"), Case.RNM);
        const QStringList Before = Dump(Controller().RegParams);
        EXPECT_EQ(NextError(Page), Case.Error) << Case.INN.toStdString() << " " << Case.RNM.toStdString();
        EXPECT_TRUE(EndsDisconnected() || VirtualBench().Log().isEmpty());
        if (!Case.Error.isEmpty()) {
            EXPECT_EQ(Dump(Controller().RegParams), Before) << Case.INN.toStdString();
            EXPECT_EQ(Control<QLineEdit>(Page, "edtRNM")->text(), Case.RNM); // what was typed stays
        } else {
            EXPECT_EQ(Controller().RegParams.INN, Case.INN);
            EXPECT_EQ(Controller().RegParams.RNM, Case.RNM);
            EXPECT_EQ(Controller().NextPageClass, &TfmWorkMode::staticMetaObject);
        }
    }
}

TEST_F(TDataPages, RNMIsCheckedAgainstTheSerialNumberInForce)
{
    // Entered, but the register was not restarted: it still reports no serial number.
    VirtualBench().EditRegister(Kkt, [](TVirtualRegister &R) {
        R.PendingSerial = R.Serial;
        R.Serial.clear();
    });
    auto *Page = Show<TfmINN>();
    QTest::keyClicks(Control<QLineEdit>(Page, "edtINN"), ValidINN);
    QTest::keyClicks(Control<QLineEdit>(Page, "edtRNM"), RNMOf(ValidINN));
    EXPECT_EQ(NextError(Page),
              "Заводской номер ККТ не введен или ККТ не перезагружена после его ввода: РНМ проверить нельзя");
    EXPECT_TRUE(EndsDisconnected());
    VirtualBench().RestartRegister(Kkt, true);
    EXPECT_EQ(NextError(Page), "");
    EXPECT_EQ(Controller().RegParams.RNM, RNMOf(ValidINN));
}

TEST_F(TDataPages, CharactersTheRegisterCannotHoldAreRefusedWhereTyped)
{
    const QString Tail = QStringLiteral(": ККТ и файлы отчетов не могут его сохранить");
    struct TCase
    {
        const char *Edit;
        QString Text;
        QString Error; // empty: accepted
    };
    const TCase Cases[] = {
        {"edtUser", QStringLiteral("ООО «Ромашка» №1, ёлки"), ""},
        {"edtUser", QStringLiteral("Café"),
         "Поле \"Наименование организации\" содержит недопустимый символ «é» (U+00E9)" + Tail},
        {"edtOperator", QStringLiteral("Иванов\tИ."),
         "Поле \"Имя оператора\" содержит недопустимый символ табуляция U+0009, символ 7" + Tail},
        {"edtAddress", QStringLiteral("Москва\u2028ул. Ленина"),
         "Поле \"Адрес организации\" содержит недопустимый символ разделитель строк U+2028, символ 7" + Tail},
        {"edtAddress", QStringLiteral("Москва\u0085ул. Ленина"),
         "Поле \"Адрес организации\" содержит недопустимый символ следующая строка U+0085, символ 7" + Tail},
        {"edtPaymentPlace", QStringLiteral("Зал 😀"),
         "Поле \"Место расчетов\" содержит недопустимый символ «😀» (U+1F600)" + Tail},
        {"edtOperator", QStringLiteral("Иванов И.И.\u2029"),
         "Поле \"Имя оператора\" содержит недопустимый символ разделитель абзацев U+2029, символ 12" + Tail},
        {"edtSenderEmail", QStringLiteral("kassa@пример.рф\n"),
         "Поле \"E-mail отправителя\" содержит недопустимый символ перевод строки U+000A, символ 16" + Tail},
    };
    auto *Page = Show<TfmUserParams>();
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Text.toStdString());
        StartRun(true, false);
        Controller().RegParams.FFD = 2;
        for (const char *Name : {"edtUser", "edtOperator", "edtAddress", "edtPaymentPlace", "edtSenderEmail"})
            Control<QLineEdit>(Page, Name)->setText(QStringLiteral("значение"));
        Control<QLineEdit>(Page, Case.Edit)->setText(Case.Text);
        const QStringList Before = Dump(Controller().RegParams);
        EXPECT_EQ(NextError(Page), Case.Error);
        if (!Case.Error.isEmpty()) {
            EXPECT_EQ(Dump(Controller().RegParams), Before);
            EXPECT_EQ(Control<QLineEdit>(Page, Case.Edit)->text(), Case.Text);
            // After the box the field the message names has the focus.
            EXPECT_EQ(Window->focusWidget(), Control<QLineEdit>(Page, Case.Edit));
            EXPECT_TRUE(Control<QLineEdit>(Page, Case.Edit)->hasSelectedText());
        }
    }

    // The automat number of the work-mode page, also while the edit is disabled.
    auto *Modes = Show<TfmWorkMode>();
    Control<QCheckBox>(Modes, "chkTax0")->setChecked(true);
    Control<QLineEdit>(Modes, "edtAutomatNumber")->setText(QStringLiteral("A\u00A0№\u200B7"));
    EXPECT_EQ(NextError(Modes),
              "Поле \"Номер автомата\" содержит недопустимый символ пробел нулевой ширины U+200B, символ 4" + Tail);
    Control<QLineEdit>(Modes, "edtAutomatNumber")->setText(QStringLiteral("A\u00A0№7"));
    EXPECT_EQ(NextError(Modes), "");
}

// A value longer than the register's field is refused on the page that takes it, naming the field
// and its length, before anything is stored (the register would answer "Ошибка 96" naming none).
TEST_F(TDataPages, ValuesLongerThanTheRegistersFieldAreRefusedWhereTyped)
{
    const auto Long = [](int ALength, QChar AChar = u'я') { return QString(ALength, AChar); };
    const auto Error = [](const char *AName, int ALength, int ASize) {
        return QStringLiteral("Поле \"%1\" длиннее, чем ККТ может сохранить: %2 символов, а поле ККТ вмещает не "
                              "более %3")
            .arg(QString::fromUtf8(AName))
            .arg(ALength)
            .arg(ASize);
    };
    struct TCase
    {
        const char *Edit;
        QString Text;
        QString Error; // empty: accepted
    };
    const TCase Cases[] = {
        {"edtUser", Long(128), ""},
        {"edtUser", Long(129), Error("Наименование организации", 129, 128)},
        // Pasted: the edit keeps what it holds at most, still far more than the register.
        {"edtUser", Long(1024 * 1024), Error("Наименование организации", 32767, 128)},
        {"edtOperator", Long(64), ""},
        {"edtOperator", Long(65), Error("Имя оператора", 65, 64)},
        {"edtAddress", Long(129), Error("Адрес организации", 129, 128)},
        {"edtPaymentPlace", Long(129), Error("Место расчетов", 129, 128)},
    };
    auto *Page = Show<TfmUserParams>();
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(std::string(Case.Edit) + " " + std::to_string(Case.Text.size()));
        StartRun(true, false);
        Controller().RegParams.FFD = 2;
        for (const char *Name : {"edtUser", "edtOperator", "edtAddress", "edtPaymentPlace", "edtSenderEmail"})
            Control<QLineEdit>(Page, Name)->setText(QStringLiteral("значение"));
        Control<QLineEdit>(Page, Case.Edit)->setText(Case.Text);
        const QStringList Before = Dump(Controller().RegParams);
        EXPECT_EQ(NextError(Page), Case.Error);
        if (!Case.Error.isEmpty())
            EXPECT_EQ(Dump(Controller().RegParams), Before);
    }

    // The ОФД settings page.
    auto *OFD = Show<TfmOFDParams>();
    const std::pair<const char *, QString> OFDValues[] = {
        {"edtOFDServer", "ofd.example.ru"}, {"edtOFDPort", "7777"},      {"edtOFDName", "Оператор"},
        {"edtOFDUrl", "ofd.example.ru"},    {"edtINNOFD", "7704211201"}, {"edtTaxOfficeURL", "www.nalog.gov.ru"}};
    const TCase OFDCases[] = {
        {"edtOFDServer", Long(65, u'a'), Error("Сервер ОФД", 65, 64)},
        {"edtOFDName", Long(65), Error("Имя ОФД", 65, 64)},
        {"edtOFDUrl", Long(64, u'a'), ""},
        {"edtTaxOfficeURL", Long(65, u'a'), Error("URL налог. органа", 65, 64)},
    };
    for (const TCase &Case : OFDCases) {
        SCOPED_TRACE(Case.Edit);
        for (const auto &[Name, Text] : OFDValues)
            Control<QLineEdit>(OFD, Name)->setText(Text);
        Control<QLineEdit>(OFD, Case.Edit)->setText(Case.Text);
        EXPECT_EQ(NextError(OFD), Case.Error);
        Show<TfmOFDParams>();
    }
}

TEST_F(TDataPages, INNOfTheRegisterIsCheckedInDisabledEdits)
{
    StartRun(false, false);
    Controller().Yur = true;
    SetField(18, 3, RNMOf(QStringLiteral("500100732259")));
    SetField(18, 2, QStringLiteral("7707083894"));
    auto *Page = Show<TfmINN>();
    EXPECT_EQ(NextError(Page), "Введен некорректный ИНН!");

    // A 12-digit number of the register is shown whole, also after "Юридическое лицо".
    SetField(18, 2, QStringLiteral("500100732259"));
    Show<TfmINN>();
    EXPECT_EQ(Control<QLineEdit>(Page, "edtINN")->text(), "500100732259");
    EXPECT_EQ(NextError(Page), "");
    EXPECT_EQ(Controller().RegParams.INN, "500100732259");
    EXPECT_EQ(Controller().RegParams.RNM, RNMOf(QStringLiteral("500100732259")));
}

// --- tax systems and work modes ----------------------------------------------------------------

class TWorkModePage : public TDataPages
{
protected:
    QCheckBox *Box(const char *AGroup, int ABit)
    {
        return Page->findChild<QCheckBox *>(QStringLiteral("%1%2").arg(QLatin1String(AGroup)).arg(ABit));
    }
    int Boxes(const char *AGroup, int ACount)
    {
        int Value = 0;
        for (int Bit = 0; Bit < ACount; ++Bit)
            if (Box(AGroup, Bit)->isChecked())
                Value |= 1 << Bit;
        return Value;
    }
    void SetBoxes(const char *AGroup, int ACount, int AValue)
    {
        for (int Bit = 0; Bit < ACount; ++Bit)
            Box(AGroup, Bit)->setChecked(AValue & (1 << Bit));
    }
    int Tax() { return Boxes("chkTax", 6); }
    int Modes() { return Boxes("chkWorkMode", 6); }
    int AgentBits() { return Boxes("chkAgent", 7); }
    QComboBox *Reasons() { return Control<QComboBox>(Page, "cbReasonCode"); }
    QLineEdit *Automat() { return Control<QLineEdit>(Page, "edtAutomatNumber"); }
    TParamPage *Page = nullptr;
    void SetUp() override
    {
        TDataPages::SetUp();
        Page = Window->PageOfClass(&TfmWorkMode::staticMetaObject);
    }
};

TEST_F(TWorkModePage, ControlsCarryTheCodeTexts)
{
    const char *Tax[] = {"ОСН", "УСН доход", "УСН доход минус расход", "ЕНВД", "ЕСН", "ПСН"};
    const char *Modes[] = {"Шифрование", "Автономный режим",     "Автоматический режим", "Применение в сфере услуг",
                           "Режим БСО",  "Применение в Интернет"};
    const char *AgentNames[] = {"Банк. плат. агент", "Банк. плат. субагент", "Плат. агент", "Плат. субагент",
                                "Поверенный",        "Комиссионер",          "Агент"};
    for (int Bit = 0; Bit < 6; ++Bit) {
        EXPECT_EQ(Box("chkTax", Bit)->text(), QString::fromUtf8(Tax[Bit]));
        EXPECT_EQ(Box("chkWorkMode", Bit)->text(), QString::fromUtf8(Modes[Bit]));
    }
    for (int Bit = 0; Bit < 7; ++Bit)
        EXPECT_EQ(Box("chkAgent", Bit)->text(), QString::fromUtf8(AgentNames[Bit]));
    ASSERT_EQ(Reasons()->count(), 4);
    EXPECT_EQ(Reasons()->itemText(0), "1. Замена ФН");
    EXPECT_EQ(Reasons()->itemText(3), "4. Изменение настроек ККТ");
    EXPECT_EQ(Automat()->maxLength(), 20);
}

TEST_F(TWorkModePage, FirstRegistrationStartsEmptyWithTheRegisterAgents)
{
    SetField(18, 16, 0b0100101);
    SetField(24, 1, QStringLiteral("A-17")); // not read in a first registration
    Show<TfmWorkMode>();
    EXPECT_EQ(Tax(), 0);
    EXPECT_EQ(Modes(), 0);
    EXPECT_EQ(AgentBits(), 0b0100101);
    EXPECT_FALSE(Reasons()->isVisible());
    EXPECT_FALSE(Control<QLabel>(Page, "lblReasonCode")->isVisible());
    EXPECT_FALSE(Automat()->isEnabled());
    EXPECT_EQ(Automat()->text(), "");
    EXPECT_FALSE(VirtualBench().Log().contains("FNGetFiscalizationResult"));
    EXPECT_TRUE(EndsDisconnected());

    EXPECT_EQ(NextError(Page), "Внимание!\r\nВыберите систему налогообложения");
    EXPECT_EQ(Controller().RegParams.TaxSystem, 255);
    EXPECT_EQ(Controller().RegParams.Agent, 255);

    Box("chkTax", 1)->setChecked(true);
    Box("chkWorkMode", 5)->setChecked(true);
    EXPECT_EQ(NextError(Page), "");
    const TRegParams &P = Controller().RegParams;
    EXPECT_EQ(P.TaxSystem, 0b10);
    EXPECT_EQ(P.WorkMode, 0b100000);
    EXPECT_EQ(P.Agent, 0b0100101);
    EXPECT_EQ(P.ReasonCode, 1); // the hidden list still gives its item
    EXPECT_EQ(Controller().NextPageClass, &TfmFiscalizationBefore::staticMetaObject);
}

TEST_F(TWorkModePage, ModelWithoutTheAgentFieldGivesNoAgents)
{
    UseModel(VirtualModelNoOFD);
    SetBoxes("chkAgent", 7, 0x7F);
    Show<TfmWorkMode>();
    EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join('\n').toStdString();
    EXPECT_EQ(AgentBits(), 0);
}

TEST_F(TWorkModePage, PreselectedReason)
{
    struct TCase
    {
        bool FirstTime, NewFN;
        int Stored;
        int Shown; // item index
        bool Visible;
    };
    const TCase Cases[] = {
        {false, false, 255, 1, true}, // same ФН: "2. Замена ОФД"
        {false, true, 255, 0, false}, // new ФН: "1. Замена ФН"
        {true, false, 255, 0, false}, // first registration: the hidden list gives 1
        {false, false, 3, 2, true},   // a stored reason is shown again
        {false, true, 4, 3, false},
    };
    Registered(1, 0);
    for (const TCase &Case : Cases) {
        StartRun(Case.FirstTime, Case.NewFN);
        Controller().RegParams.ReasonCode = Case.Stored;
        Show<TfmWorkMode>();
        const std::string Name =
            std::to_string(Case.FirstTime) + std::to_string(Case.NewFN) + " " + std::to_string(Case.Stored);
        EXPECT_EQ(Reasons()->currentIndex(), Case.Shown) << Name;
        EXPECT_EQ(Reasons()->isVisible(), Case.Visible) << Name;
        Box("chkTax", 0)->setChecked(true);
        EXPECT_EQ(NextError(Page), "") << Name;
        EXPECT_EQ(Controller().RegParams.ReasonCode, Case.Shown + 1) << Name;
    }
    EXPECT_EQ(TfmWorkMode::DefaultReasonIndex(false, false), 1);
}

TEST_F(TWorkModePage, ReregistrationTakesTheRegisteredModes)
{
    Registered(0b001010, 0b000101);
    SetField(18, 16, 0b1000000);
    SetField(24, 1, QStringLiteral("A-17"));
    StartRun(false, false);
    Automat()->setText(QStringLiteral("old"));
    Show<TfmWorkMode>();
    EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join('\n').toStdString();
    EXPECT_EQ(Tax(), 0b001010);
    EXPECT_EQ(Modes(), 0b000101);
    EXPECT_EQ(AgentBits(), 0b1000000);
    EXPECT_EQ(Automat()->text(), "A-17");
    EXPECT_TRUE(Automat()->isEnabled()); // automatic mode came from the register
    EXPECT_TRUE(EndsDisconnected());

    // Back on the page after choosing: the choice, not the register's values.
    SetBoxes("chkTax", 6, 0b000001);
    SetBoxes("chkWorkMode", 6, 0b010000);
    SetBoxes("chkAgent", 7, 0b0000011);
    Reasons()->setCurrentIndex(3);
    ASSERT_EQ(NextError(Page), "");
    SetBoxes("chkTax", 6, 0);
    Show<TfmWorkMode>();
    EXPECT_EQ(Tax(), 0b000001);
    EXPECT_EQ(Modes(), 0b010000);
    EXPECT_EQ(AgentBits(), 0b0000011);
    EXPECT_EQ(Reasons()->currentIndex(), 3);
    EXPECT_FALSE(Automat()->isEnabled());
}

TEST_F(TWorkModePage, NoFiscalizationResultKeepsTheBoxes)
{
    // A register that was never registered answers FNGetFiscalizationResult with an error.
    StartRun(false, true);
    Controller().RegParams.TaxSystem = 0b100;
    VirtualBench().InjectFault(QStringLiteral("FNGetFiscalizationResult"), VirtualResult::FNNoData);
    Show<TfmWorkMode>();
    EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join('\n').toStdString();
    EXPECT_EQ(Tax(), 0b100);
    EXPECT_EQ(Modes(), 0);
    EXPECT_TRUE(EndsDisconnected());
}

TEST_F(TWorkModePage, AutomatNumberFollowsTheAutomaticModeBox)
{
    SetField(24, 1, QStringLiteral("A-17"));
    StartRun(false, false, false); // no ОФД table: the automat number is not read
    Registered(1, 0);
    Show<TfmWorkMode>();
    EXPECT_FALSE(ReadsField(24, 1));
    EXPECT_FALSE(Automat()->isEnabled());
    QTest::mouseClick(Box("chkWorkMode", 2), Qt::LeftButton);
    EXPECT_TRUE(Automat()->isEnabled());
    QTest::keyClicks(Automat(), QStringLiteral("B-2"));
    QTest::mouseClick(Box("chkWorkMode", 2), Qt::LeftButton);
    EXPECT_FALSE(Automat()->isEnabled());
    EXPECT_EQ(NextError(Page), "");
    EXPECT_EQ(Controller().RegParams.AutomatNumber, "B-2"); // stored from the disabled edit
    EXPECT_EQ(Controller().RegParams.WorkMode, 0);
}

TEST_F(TWorkModePage, TheSetsOfTheLaterFormatsOnlyWithTheirFormat)
{
    struct TCase
    {
        int FFD;
        bool FirstTime, NewFN;
        bool Conditions, Reasons, ReasonList;
    };
    const TCase Cases[] = {
        {2, false, false, false, false, true}, {2, true, false, false, false, false},
        {3, false, false, false, true, false}, {3, true, false, false, false, false},
        {4, true, false, true, false, false},  {4, false, true, true, true, false},
        {4, false, false, true, true, false},
    };
    UseModel(VirtualModelFFD12);
    Registered(1, 0);
    for (const TCase &Case : Cases) {
        const std::string Name = std::to_string(Case.FFD) + std::to_string(Case.FirstTime) + std::to_string(Case.NewFN);
        StartRun(Case.FirstTime, Case.NewFN);
        Controller().RegParams.FFD = Case.FFD;
        VirtualBench().ClearLog();
        Show<TfmWorkMode>();
        EXPECT_EQ(Control<QLabel>(Page, "lblUsageConditions")->isVisible(), Case.Conditions) << Name;
        EXPECT_EQ(Control<QLabel>(Page, "lblChangeReasons")->isVisible(), Case.Reasons) << Name;
        EXPECT_EQ(Reasons()->isVisible(), Case.ReasonList) << Name;
        EXPECT_EQ(Control<QWidget>(Page, "scrFFD12")->isVisible(), Case.Conditions || Case.Reasons) << Name;
        // The conditions the register keeps are read only where they count.
        EXPECT_EQ(ReadsField(18, 17), Case.Conditions) << Name;
        EXPECT_TRUE(EndsDisconnected()) << Name;
    }
    EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join('\n').toStdString();
}

TEST_F(TWorkModePage, ConditionsOfUseFromTheRegisterOrTheChoice)
{
    UseModel(VirtualModelFFD12);
    SetField(18, 17, (1 << 6) | (1 << 12));
    StartRun(true, false);
    TRegParams &P = Controller().RegParams;
    P.FFD = 4;
    Show<TfmWorkMode>();
    EXPECT_TRUE(Box("chkCondition", 6)->isChecked());
    EXPECT_TRUE(Box("chkCondition", 12)->isChecked());
    EXPECT_FALSE(Box("chkCondition", 1)->isChecked());
    const char *Captions[][2] = {
        {"1", "Принтер в автомате"}, {"6", "Подакцизные товары"}, {"8", "Маркированные товары"},
        {"10", "Азартные игры"},     {"11", "Лотереи"},           {"12", "Ломбард"},
        {"13", "Страхование"}};
    for (const auto &Caption : Captions)
        EXPECT_EQ(Box("chkCondition", QString::fromLatin1(Caption[0]).toInt())->text(), QString::fromUtf8(Caption[1]));

    Box("chkTax", 0)->setChecked(true);
    Box("chkCondition", 1)->setChecked(true);
    Box("chkCondition", 12)->setChecked(false);
    ASSERT_EQ(NextError(Page), "");
    EXPECT_EQ(P.UsageConditions, uint32_t((1 << 1) | (1 << 6)));
    EXPECT_TRUE(P.PrinterInAutomat);

    // Back on the page: the choice, not the register's field.
    Box("chkCondition", 6)->setChecked(false);
    VirtualBench().ClearLog();
    Show<TfmWorkMode>();
    EXPECT_TRUE(Box("chkCondition", 1)->isChecked());
    EXPECT_TRUE(Box("chkCondition", 6)->isChecked());
    EXPECT_FALSE(Box("chkCondition", 12)->isChecked());
    EXPECT_FALSE(ReadsField(18, 17));

    // Another ФФД chosen after all: the printer flag of 1.2 does not stay behind.
    P.FFD = 2;
    Show<TfmWorkMode>();
    ASSERT_EQ(NextError(Page), "");
    EXPECT_FALSE(P.PrinterInAutomat);
}

// The band of the conditions and the reasons fits its width in a wider font as well (the
// program's font drawn wider on another system): no box runs past the band's right edge, where
// no scroll bar reaches, and the boxes keep their reading order.
TEST_F(TWorkModePage, TheBandFitsItsWidthInAWiderFont)
{
    const QFont Saved = QApplication::font();
    struct TRestore
    {
        QFont Font;
        ~TRestore() { QApplication::setFont(Font); }
    } Restore{Saved};
    for (const qreal Scale : {1.0, 1.3, 1.6, 2.2}) {
        QFont Font = Saved;
        Font.setPointSizeF(Saved.pointSizeF() * Scale);
        QApplication::setFont(Font);
        TfmWorkMode WorkMode;
        auto *Band = Control<QScrollArea>(&WorkMode, "scrFFD12");
        Band->show();
        WorkMode.show();
        QApplication::processEvents();
        const std::string Name = "scale " + std::to_string(Scale);
        EXPECT_LE(Band->widget()->width(), Band->viewport()->width()) << Name;
        const QWidget *Previous = nullptr;
        for (const QCheckBox *Box : Band->widget()->findChildren<QCheckBox *>()) {
            const std::string BoxName = Name + " " + Box->objectName().toStdString();
            const QRect Shown(Box->mapTo(Band->widget(), QPoint(0, 0)), Box->size());
            EXPECT_LE(Shown.right(), Band->viewport()->width() - 1) << BoxName;
            if (Previous && Box->parentWidget() == Previous->parentWidget()) {
                if (Box->y() == Previous->y())
                    EXPECT_GT(Box->x(), Previous->x()) << BoxName;
                else
                    EXPECT_GT(Box->y(), Previous->y()) << BoxName;
            }
            Previous = Box;
        }
    }
}

TEST_F(TWorkModePage, ReasonsOfAReregistration)
{
    UseModel(VirtualModelFFD12);
    Registered(1, 0);
    struct TCase
    {
        bool NewFN;
        QList<int> Ticked;
        const char *Error;
        uint32_t Stored;
    };
    const TCase Cases[] = {
        {false, {}, "Внимание!\r\nВыберите причину изменения сведений о ККТ", 0},
        {false, {2, 7}, "", (1u << 2) | (1u << 7)},
        {false, {31}, "", 1u << 31},
        {true, {}, "", 1u}, // the storage's own reason is ticked and fixed
        {true, {3}, "", 1u | (1u << 3)},
    };
    for (const TCase &Case : Cases) {
        const std::string Name = std::to_string(Case.NewFN) + " " + std::to_string(Case.Ticked.size());
        StartRun(false, Case.NewFN);
        TRegParams &P = Controller().RegParams;
        P.FFD = 4;
        Show<TfmWorkMode>();
        QCheckBox *NewFN = Box("chkReason", 0);
        EXPECT_EQ(NewFN->isChecked(), Case.NewFN) << Name;
        EXPECT_FALSE(NewFN->isEnabled()) << Name;
        for (QCheckBox *Reason : Page->findChildren<QCheckBox *>(QRegularExpression(QStringLiteral("^chkReason"))))
            if (Reason != NewFN)
                Reason->setChecked(false);
        for (int Bit : Case.Ticked)
            Box("chkReason", Bit)->setChecked(true);
        Box("chkTax", 0)->setChecked(true);
        const uint8_t TaxBefore = P.TaxSystem;
        EXPECT_EQ(NextError(Page), QString::fromUtf8(Case.Error)) << Name;
        if (*Case.Error) {
            EXPECT_EQ(P.TaxSystem, TaxBefore) << Name; // checked before anything is stored
            EXPECT_EQ(P.ChangeReasons, NotChosenBits) << Name;
            continue;
        }
        EXPECT_EQ(P.ChangeReasons, Case.Stored) << Name;
        // Shown again as chosen.
        for (int Bit : Case.Ticked)
            Box("chkReason", Bit)->setChecked(false);
        Show<TfmWorkMode>();
        for (int Bit : Case.Ticked)
            EXPECT_TRUE(Box("chkReason", Bit)->isChecked()) << Name << " " << Bit;
    }

    // Every reason of the order, in bit order, its whole text in the tooltip and the box.
    const QList<QCheckBox *> All = Page->findChildren<QCheckBox *>(QRegularExpression(QStringLiteral("^chkReason")));
    ASSERT_EQ(All.size(), 23);
    EXPECT_EQ(Box("chkReason", 31)->text(), "Иные причины");
    const QString Long = Box("chkReason", 19)->toolTip();
    EXPECT_TRUE(Long.startsWith("Перевод ККТ из режима, позволяющего применять ККТ при приеме денежных средств"));
    EXPECT_EQ(Box("chkReason", 19)->text().replace(u'\n', u' '), Long);
}

// --- driver failures in the show handlers ------------------------------------------------------

TEST_F(TDataPages, DriverFailureWhileShowing)
{
    struct TCase
    {
        const char *Name;
        std::function<void()> Prepare;
        std::function<void()> Show;
    };
    const int Code = VirtualResult::BadParameter;
    const TCase Cases[] = {
        {"ФФД: version", [&] { FailRead(17, 17, Code); }, [this] { Show<TfmFFD>(); }},
        {"ФФД: status", [&] { VirtualBench().InjectFault(QStringLiteral("GetECRStatus"), Code); },
         [this] { Show<TfmFFD>(); }},
        {"place: user", [&] { FailRead(18, 7, Code); }, [this] { Show<TfmUserParams>(); }},
        {"place: e-mail", [&] { FailRead(18, 15, Code); }, [this] { Show<TfmUserParams>(); }},
        {"ИНН",
         [&] {
             StartRun(false, false);
             FailRead(18, 2, Code);
         },
         [this] { Show<TfmINN>(); }},
        {"РНМ",
         [&] {
             StartRun(false, true);
             FailRead(18, 3, Code);
         },
         [this] { Show<TfmINN>(); }},
        {"agents", [&] { FailRead(18, 16, Code); }, [this] { Show<TfmWorkMode>(); }},
        {"automat",
         [&] {
             StartRun(false, false);
             FailRead(24, 1, Code);
         },
         [this] { Show<TfmWorkMode>(); }},
    };
    for (const TCase &Case : Cases) {
        StartRun(true, false);
        Case.Prepare();
        const QStringList Before = Dump(Controller().RegParams);
        Dialogs.Clear();
        VirtualBench().ClearLog();
        Case.Show();
        EXPECT_EQ(Dialogs.Errors(), QStringList{ErrorBoxText(DriverError(Code))}) << Case.Name;
        EXPECT_TRUE(EndsDisconnected()) << Case.Name;
        EXPECT_EQ(Dump(Controller().RegParams), Before) << Case.Name;
        VirtualBench().ClearFaults();
    }
}

TEST_F(TDataPages, FailedShowLeavesTheEditsAsTheyWere)
{
    auto *Page = Show<TfmUserParams>();
    Control<QLineEdit>(Page, "edtUser")->setText(QStringLiteral("введено"));
    FailRead(18, 9, VirtualResult::NoLink);
    Show<TfmUserParams>();
    EXPECT_EQ(Dialogs.Errors().size(), 1);
    EXPECT_EQ(Control<QLineEdit>(Page, "edtUser")->text(), "введено");
}

// --- the keyboard -------------------------------------------------------------------------------

TEST_F(TDataPages, EnterWalksThroughThePages)
{
    SetField(19, 1, QStringLiteral("ofd.example.ru"));
    SetField(19, 2, 21101);
    SetField(18, 10, QStringLiteral("ОФД"));
    SetField(18, 11, QStringLiteral("ofd.ru"));
    SetField(18, 12, QStringLiteral("7704211201"));
    for (int Field : {7, 8, 9, 14, 15})
        SetField(18, Field, QStringLiteral("значение"));
    auto Enter = [this](const char *AControl) {
        QWidget *Control = ShownPage()->findChild<QWidget *>(QLatin1String(AControl));
        ASSERT_NE(Control, nullptr) << AControl;
        QTest::keyClick(Control, Qt::Key_Return);
    };
    Show<TfmSelectClientType>();
    Enter("listBox");
    ASSERT_EQ(Shown(), "TfmFFD");
    Enter("cbbFFD");
    ASSERT_EQ(Shown(), "TfmOFDParams");
    Enter("edtOFDName");
    ASSERT_EQ(Shown(), "TfmUserParams");
    Enter("edtSenderEmail");
    ASSERT_EQ(Shown(), "TfmINN");
    QTest::keyClicks(ShownPage()->findChild<QLineEdit *>(QStringLiteral("edtINN")), QStringLiteral("7707083893"));
    QTest::keyClicks(ShownPage()->findChild<QLineEdit *>(QStringLiteral("edtRNM")), RNMOf(ValidINN));
    Enter("edtRNM");
    ASSERT_EQ(Shown(), "TfmWorkMode");
    QTest::keyClick(ShownPage()->findChild<QCheckBox *>(QStringLiteral("chkTax0")), Qt::Key_Space);
    Enter("chkTax0");
    EXPECT_EQ(Controller().NextPageClass, &TfmFiscalizationBefore::staticMetaObject);
    const TRegParams &P = Controller().RegParams;
    EXPECT_TRUE(Controller().Yur);
    EXPECT_EQ(P.FFD, 2);
    EXPECT_EQ(P.OFDServer, "ofd.example.ru");
    EXPECT_EQ(P.OFDPort, 21101);
    EXPECT_EQ(P.User, "значение");
    EXPECT_EQ(P.INN, "7707083893");
    EXPECT_EQ(P.TaxSystem, 1);
}

// --- pictures ------------------------------------------------------------------------------------

TEST_F(TDataPages, Screenshots)
{
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    SetField(18, 7, QStringLiteral("ООО \"Ромашка\""));
    SetField(18, 8, QStringLiteral("Старший кассир Иванова Мария Петровна"));
    SetField(18, 9, QStringLiteral("г. Москва, ул. Лесная, д. 5"));
    SetField(18, 14, QStringLiteral("Магазин \"Продукты\""));
    SetField(18, 15, QStringLiteral("shop@example.ru"));
    SetField(18, 2, QStringLiteral("7707083893"));
    SetField(18, 3, RNMOf(ValidINN));
    SetField(24, 1, QStringLiteral("A-17"));
    Registered(0b11, 0b101);

    auto Grab = [this](TParamPage *APage, const char *AName) {
        EXPECT_EQ(APage->size(), QSize(TParamPage::DesignedWidth, TParamPage::DesignedHeight)) << AName;
        for (QWidget *Child : APage->findChildren<QWidget *>()) {
            if (!Child->isVisible() || Child->parentWidget() != APage)
                continue;
            const QRect R = Child->geometry();
            EXPECT_TRUE(APage->rect().contains(R)) << AName << " " << Child->objectName().toStdString();
            // Nothing written in a control may be wider than the control.
            QString Text;
            if (auto *Label = qobject_cast<QLabel *>(Child); Label && !Label->wordWrap())
                Text = Label->text();
            else if (auto *Check = qobject_cast<QCheckBox *>(Child))
                Text = Check->text();
            if (!Text.isEmpty()) {
                EXPECT_LE(Child->sizeHint().width(), R.width())
                    << AName << " " << Child->objectName().toStdString() << " " << Text.toStdString();
            }
        }
        EXPECT_TRUE(APage->grab().save(QStringLiteral("/tmp/shots/%1.png").arg(QLatin1String(AName))));
    };
    Grab(Show<TfmSelectClientType>(), "SelectClientType");
    Grab(Show<TfmFFD>(), "FFD");
    Grab(Show<TfmUserParams>(), "UserParams");
    StartRun(false, false);
    Grab(Show<TfmINN>(), "INN");
    Grab(Show<TfmWorkMode>(), "WorkMode");
    EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join('\n').toStdString();
}
