#pragma once
// The route tests: a fresh wizard on a fresh virtual-register bench (the page-test fixture),
// walked through whole routes with the data a person types.

#include "support/BenchData.h"
#include "support/FileData.h"
#include "support/PageTest.h"
#include "support/SampleRegParams.h"

#include "controller/untController.h"
#include "core/Dialogs.h"
#include "core/fmuMain.h"
#include "device/untDriver.h"
#include "emulator/VirtualRegister.h"
#include "registration/RegProcedure.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The register reached over TCP on the default bench.
inline const QString TcpRegister = QStringLiteral("kkt2");

class TRouteTest : public TPageTest
{
public:
    void SetUp() override
    {
        TPageTest::SetUp();
        OpenWindow();
        OpenBenchWindow();
        // Where a message asks for it, the user restarts the register in the bench window while
        // the message is up, then presses OK.
        Dialogs.OnMessage([this](const TShownMessage &AMessage) {
            if (RestartWhenAsked && AMessage.Text.contains(QStringLiteral("Перезагрузите устройство")))
                RestartWorkingRegister();
        });
    }
    // The register the wizard works with (the last one that answered), restarted by its button
    // in the bench window; back when its state line says it works. The state lines seen before
    // the presses are kept in StatesBeforeRestart.
    void RestartWorkingRegister()
    {
        const QList<TVirtualLogEntry> Entries = VirtualBench().LogEntries();
        for (auto It = Entries.crbegin(); It != Entries.crend(); ++It)
            if (!It->RegisterId.isEmpty()) {
                StatesBeforeRestart.append(RestartInBenchWindow(It->RegisterId));
                return;
            }
        ADD_FAILURE() << "no register has answered yet";
    }

    // "Далее >", which must be enabled.
    void Next()
    {
        if (BeforeNext)
            BeforeNext();
        Click("btnNext");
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

    // The ОФД settings page filled in as a person types it.
    void TypeOFDSettings()
    {
        Type("edtOFDServer", QStringLiteral("ofd.example.ru"));
        Type("edtOFDPort", QStringLiteral("7777"));
        Type("edtOFDName", QStringLiteral("ООО \"Оператор\""));
        Type("edtOFDUrl", QStringLiteral("www.ofd.example.ru"));
        Type("edtINNOFD", QStringLiteral("7704211201"));
        Type("edtTaxOfficeURL", QStringLiteral("www.nalog.gov.ru"));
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
        TypeOFDSettings();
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

    // The data pages from the client type to the confirmation, with ФФД 1.05 (or the item
    // AFFDItem of the ФФД list).
    void FillRegistrationData(bool AReregistrationSameFN, int AFFDItem = 2)
    {
        FillToWorkMode(!AReregistrationSameFN, AFFDItem);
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

    // The link check page APage once its check has ended: its status begins with AStatus.
    void ExpectLinkChecked(const char *APage, const QString &AStatus)
    {
        ASSERT_EQ(Shown(), APage);
        ASSERT_TRUE(WaitFor([&] { return Enabled("btnNext"); }));
        EXPECT_TRUE(Control<QLabel>("lblStatus")->text().startsWith(AStatus))
            << Control<QLabel>("lblStatus")->text().toStdString();
    }

    // From the exchange check page after a link check to the first page again.
    void ExchangeCheckToTheEnd()
    {
        ASSERT_EQ(Shown(), "TfmOFDExchangeState");
        Next();
        ASSERT_EQ(Shown(), "TfmFinalMessage");
        Next();
        EXPECT_EQ(Shown(), "TfmConnectDevice");
    }

    // The link set-up and exchange check after a report, to the first page again.
    void LinkSetUpToTheEnd()
    {
        ASSERT_EQ(Shown(), "TfmSelectNetType");
        Choose("listBox", 0);
        Next();
        ASSERT_EQ(Shown(), "TfmEthernetParams");
        Next();
        ExpectLinkChecked("TfmCheckEthernet", QStringLiteral("Связь успешно установлена"));
        Next();
        ExchangeCheckToTheEnd();
    }

    QStringList MemoLines() const { return Control<QPlainTextEdit>("Memo")->toPlainText().split(u'\n'); }

    // Registers kkt2 with the sample record directly, as if an earlier run of the wizard had
    // done it.
    static void RegisterBefore()
    {
        CreateAdminDriver();
        SetTCPConnection(*Driver, QStringLiteral("127.0.0.1"), 7778);
        WriteRegParams(SampleRegParams(TcpRegisterSerial));
        Driver->Disconnect();
        FreeDriver();
        VirtualBench().ClearLog();
    }

    // Runs before every press of "Далее >" through Next() (the screenshots grab each page so).
    std::function<void()> BeforeNext;
    // The registration number the data pages type: kkt2's for ValidINN.
    QString RNM = TcpRegisterRNM();
    // Whether the user restarts the register where a message asks for it.
    bool RestartWhenAsked = true;
    QStringList StatesBeforeRestart;
    // What the user does on the tax-system page beyond the usual choice.
    std::function<void()> OnWorkModePage;
    QTemporaryDir Dir;
};
