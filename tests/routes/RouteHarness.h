#pragma once
// A fresh wizard on a fresh virtual-register bench, driven through its real buttons.

#include "support/BenchData.h"
#include "support/PageTestUtils.h"

#include "controller/untController.h"
#include "core/Dialogs.h"
#include "core/fmuMain.h"
#include "device/untDriver.h"
#include "emulator/VirtualRegister.h"
#include "registration/RegProcedure.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The register reached over TCP on the default bench.
inline const QString TcpRegister = QStringLiteral("kkt2");

inline QByteArray Cp1251Lines(const QStringList &ALines)
{
    QStringEncoder Encoder("windows-1251");
    QByteArray Result;
    for (const QString &Line : ALines)
        Result += QByteArray(Encoder(Line)) + "\r\n";
    return Result;
}

inline QByteArray FileBytes(const QString &AFileName)
{
    QFile File(AFileName);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

class TRouteTest : public testing::Test
{
public:
    void SetUp() override
    {
        FreshBench();
        Window = MakeMainWindow();
        // Where a message asks for it, the user restarts the register before pressing OK.
        Dialogs.OnMessage([this](const TShownMessage &AMessage) {
            if (RestartWhenAsked && AMessage.Text.contains(QStringLiteral("Перезагрузите устройство")))
                RestartWorkingRegister();
        });
    }
    // The register the wizard works with (the last one that answered), restarted by its button;
    // back when it answers again.
    static void RestartWorkingRegister()
    {
        const QList<TVirtualLogEntry> Entries = VirtualBench().LogEntries();
        for (auto It = Entries.crbegin(); It != Entries.crend(); ++It)
            if (!It->RegisterId.isEmpty()) {
                VirtualBench().RestartRegister(It->RegisterId, true);
                return;
            }
        ADD_FAILURE() << "no register has answered yet";
    }
    void TearDown() override
    {
        if (Window)
            Window->close();
        Window.reset();
    }

    TParamPage *ShownPage() const { return Window->Page(Window->PageIndex()); }
    QString Shown() const { return QLatin1String(ShownPage()->metaObject()->className()); }
    template <class T> T *Control(const char *AName) const
    {
        T *Found = ShownPage()->findChild<T *>(QLatin1String(AName));
        if (!Found)
            Found = Window->findChild<T *>(QLatin1String(AName));
        return Found;
    }
    bool Enabled(const char *AButton) const { return Control<QAbstractButton>(AButton)->isEnabled(); }
    void Click(const char *AButton)
    {
        QAbstractButton *Button = Control<QAbstractButton>(AButton);
        ASSERT_NE(Button, nullptr) << AButton;
        ASSERT_TRUE(Button->isEnabled()) << AButton << " on " << Shown().toStdString();
        ::Click(Button);
    }
    // "Далее >" with the keyboard, as a person would.
    void PressEnter() { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Window.get(), Qt::Key_Return); }
    void Next()
    {
        if (BeforeNext)
            BeforeNext();
        Click("btnNext");
    }
    void Type(const char *AEdit, const QString &AText)
    {
        auto *Edit = Control<QLineEdit>(AEdit);
        ASSERT_NE(Edit, nullptr) << AEdit;
        Edit->setFocus();
        Edit->selectAll();
        Edit->del();
        // Key events carry Latin-1 text only; other text goes in as typed in one piece.
        bool Latin1 = true;
        for (QChar C : AText)
            Latin1 = Latin1 && C.unicode() < 128;
        if (Latin1)
            QTest::keyClicks(Edit, AText);
        else
            Edit->insert(AText);
    }
    void Choose(const char *AList, int ARow)
    {
        auto *List = Control<QListWidget>(AList);
        ASSERT_NE(List, nullptr) << AList;
        List->setCurrentRow(ARow);
    }
    // The errors shown so far, then forgotten.
    QStringList TakeErrors()
    {
        QStringList Errors = Dialogs.Errors();
        Dialogs.Clear();
        return Errors;
    }

    // From the first page over TCP to the work-type page, with the keyboard where it can be.
    void ConnectOverTcp()
    {
        ASSERT_EQ(Shown(), "TfmConnectDevice");
        ASSERT_TRUE(Enabled("btnNext"));
        PressEnter();
        ASSERT_EQ(Shown(), "TfmSelectPortType");
        Choose("listBox", 1);
        Next();
        ASSERT_EQ(Shown(), "TfmTCPParams");
        EXPECT_FALSE(Enabled("btnNext"));
        Type("edtIP", QStringLiteral("127.0.0.1"));
        Type("edtTCPPort", QStringLiteral("7778"));
        Click("btnCheckConnection");
        ASSERT_TRUE(Enabled("btnNext")) << Control<QLabel>("lblInfo")->text().toStdString();
        const QString Serial = VirtualBench().Register(TcpRegister).Serial;
        const QString Shown = Serial.isEmpty() ? QStringLiteral("0000000000") : Serial;
        EXPECT_EQ(Controller().KKTSN, Shown);
        Next();
        ASSERT_EQ(this->Shown(), "TfmSelectWorkType");
        EXPECT_EQ(Control<QLabel>("lblDevice")->text(), Controller().KKTName + ", зав. номер " + Shown);
    }

    // The data pages from the client type to the tax-system and work-mode page, as a person
    // fills them, with the item AFFDItem of the ФФД list and "УСН доход" ticked; the ИНН page
    // takes ValidINN and RNM when ATypeINN.
    void FillToWorkMode(bool ATypeINN, int AFFDItem = 2)
    {
        ASSERT_EQ(Shown(), "TfmSelectClientType");
        Choose("listBox", 0); // legal entity
        Next();
        ASSERT_EQ(Shown(), "TfmFFD");
        Control<QComboBox>("cbbFFD")->setCurrentIndex(AFFDItem);
        Next();
        ASSERT_EQ(Shown(), "TfmOFDParams");
        Type("edtOFDServer", QStringLiteral("ofd.example.ru"));
        Type("edtOFDPort", QStringLiteral("7777"));
        Type("edtOFDName", QStringLiteral("ООО \"Оператор\""));
        Type("edtOFDUrl", QStringLiteral("www.ofd.example.ru"));
        Type("edtINNOFD", QStringLiteral("7704211201"));
        Type("edtTaxOfficeURL", QStringLiteral("www.nalog.gov.ru"));
        Next();
        ASSERT_EQ(Shown(), "TfmUserParams");
        Type("edtUser", QStringLiteral("ООО \"Ромашка\""));
        Type("edtOperator", QStringLiteral("Иванов И.И."));
        Type("edtAddress", QStringLiteral("г. Москва, ул. Ленина, д. 1"));
        Type("edtPaymentPlace", QStringLiteral("Магазин"));
        Type("edtSenderEmail", QStringLiteral("kassa@example.ru"));
        Next();
        ASSERT_EQ(Shown(), "TfmINN");
        if (ATypeINN) {
            Type("edtINN", ValidINN);
            Type("edtRNM", RNM);
        }
        Next();
        ASSERT_EQ(Shown(), "TfmWorkMode");
        for (const char *Box : {"chkTax0", "chkTax1", "chkTax2", "chkTax3", "chkTax4", "chkTax5"})
            Control<QCheckBox>(Box)->setChecked(false);
        Control<QCheckBox>("chkTax1")->setChecked(true);
    }

    // The data pages from the client type to the confirmation, with ФФД 1.05.
    void FillRegistrationData(bool AReregistrationSameFN)
    {
        FillToWorkMode(!AReregistrationSameFN);
        if (HasFatalFailure())
            return;
        Control<QCheckBox>("chkWorkMode5")->setChecked(true);
        if (AReregistrationSameFN) {
            EXPECT_TRUE(Control<QComboBox>("cbReasonCode")->isVisible());
            Control<QComboBox>("cbReasonCode")->setCurrentIndex(1);
        }
        if (OnWorkModePage)
            OnWorkModePage();
        Next();
        ASSERT_EQ(Shown(), "TfmFiscalizationBefore");
    }

    // The link set-up and exchange check after a report, to the first page again.
    void LinkSetUpToTheEnd()
    {
        ASSERT_EQ(Shown(), "TfmSelectNetType");
        Choose("listBox", 0);
        Next();
        ASSERT_EQ(Shown(), "TfmEthernetParams");
        Next();
        ASSERT_EQ(Shown(), "TfmCheckEthernet");
        ASSERT_TRUE(WaitFor([&] { return Enabled("btnNext"); }));
        EXPECT_TRUE(Control<QLabel>("lblStatus")->text().startsWith("Связь успешно установлена"))
            << Control<QLabel>("lblStatus")->text().toStdString();
        Next();
        ASSERT_EQ(Shown(), "TfmOFDExchangeState");
        Next();
        ASSERT_EQ(Shown(), "TfmFinalMessage");
        Next();
        EXPECT_EQ(Shown(), "TfmConnectDevice");
    }

    QStringList MemoLines() const
    {
        return Control<QPlainTextEdit>("Memo")->toPlainText().split(u'\n');
    }

    // Registers kkt2 directly, as if an earlier run of the wizard had done it.
    static void RegisterBefore()
    {
        CreateAdminDriver();
        SetTCPConnection(*Driver, QStringLiteral("127.0.0.1"), 7778);
        TRegParams P;
        P.FirstTime = true;
        P.OFDEnabled = true;
        P.INN = QStringLiteral("7707083893");
        P.RNM = TcpRegisterRNM();
        P.User = QStringLiteral("ООО \"Ромашка\"");
        P.Cashier = QStringLiteral("Иванов");
        P.Address = QStringLiteral("Москва");
        P.TaxSystem = 1;
        P.WorkMode = 0;
        P.Agent = 0;
        P.ReasonCode = 1;
        P.FFD = 2;
        P.OFDServer = QStringLiteral("ofd.example.ru");
        P.OFDPort = 7777;
        P.OFDName = QStringLiteral("Оператор");
        P.OFDUrl = QStringLiteral("ofd.example.ru");
        P.OFDINN = QStringLiteral("7704211201");
        P.TaxOfficeURL = QStringLiteral("www.nalog.gov.ru");
        P.PayPlace = QStringLiteral("Магазин");
        P.SenderEmail = QStringLiteral("kassa@example.ru");
        WriteRegParams(P);
        Driver->Disconnect();
        FreeDriver();
        VirtualBench().ClearLog();
    }

    // Runs before every press of "Далее >" through Next() (the screenshots grab each page so).
    std::function<void()> BeforeNext;
    TScriptedDialogs Dialogs;
    // The registration number the data pages type: kkt2's for ValidINN.
    QString RNM = TcpRegisterRNM();
    // Whether the user restarts the register where a message asks for it.
    bool RestartWhenAsked = true;
    // What the user does on the tax-system page beyond the usual choice.
    std::function<void()> OnWorkModePage;
    std::unique_ptr<TfmMain> Window;
    QTemporaryDir Dir;
};
