// Registration routes walked through the real main window against the virtual register.
#include "RouteHarness.h"

#include "core/untController.h"
#include "device/untDriver.h"
#include "registration/RegProcedure.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {
// The register reached over TCP on the default bench.
const QString TcpRegister = QStringLiteral("kkt2");

QByteArray Cp1251Lines(const QStringList &ALines)
{
    QStringEncoder Encoder("windows-1251");
    QByteArray Result;
    for (const QString &Line : ALines)
        Result += QByteArray(Encoder(Line)) + "\r\n";
    return Result;
}

QByteArray FileBytes(const QString &AFileName)
{
    QFile File(AFileName);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}
} // namespace

class TRegistrationRoutes : public TRouteTest
{
protected:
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
        EXPECT_EQ(Controller().KKTSN, "0123456789");
        Next();
        ASSERT_EQ(Shown(), "TfmSelectWorkType");
        EXPECT_EQ(Control<QLabel>("lblDevice")->text(), Controller().KKTName + ", зав. номер 0123456789");
    }

    // The data pages from the client type to the tax systems, as a person fills them.
    void FillRegistrationData(bool AReregistrationSameFN)
    {
        ASSERT_EQ(Shown(), "TfmSelectClientType");
        Choose("listBox", 0); // legal entity
        Next();
        ASSERT_EQ(Shown(), "TfmFFD");
        Control<QComboBox>("cbbFFD")->setCurrentIndex(2);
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
        if (!AReregistrationSameFN) {
            Type("edtINN", QStringLiteral("7707083893"));
            Type("edtRNM", QStringLiteral("0000000001012345"));
        }
        Next();
        ASSERT_EQ(Shown(), "TfmWorkMode");
        for (const char *Box : {"chkTax0", "chkTax1", "chkTax2", "chkTax3", "chkTax4", "chkTax5"})
            Control<QCheckBox>(Box)->setChecked(false);
        Control<QCheckBox>("chkTax1")->setChecked(true);
        Control<QCheckBox>("chkWorkMode5")->setChecked(true);
        if (AReregistrationSameFN) {
            EXPECT_TRUE(Control<QComboBox>("cbReasonCode")->isVisible());
            Control<QComboBox>("cbReasonCode")->setCurrentIndex(1);
        }
        Next();
        ASSERT_EQ(Shown(), "TfmFiscalizationBefore");
    }

    QStringList MemoLines() const
    {
        return Control<QPlainTextEdit>("Memo")->toPlainText().split(u'\n');
    }

    // Registers kkt2 directly, as if an earlier run of the wizard had done it.
    static void RegisterBefore()
    {
        InstallVirtualRegister();
        CreateDriver();
        SetTCPConnection(*Driver, QStringLiteral("127.0.0.1"), 7778);
        TRegParams P;
        P.FirstTime = true;
        P.OFDEnabled = true;
        P.INN = QStringLiteral("7707083893");
        P.RNM = QStringLiteral("0000000001012345");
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

    QTemporaryDir Dir;
};

TEST_F(TRegistrationRoutes, FirstRegistrationOverTcpFromTheFirstToTheFinalPage)
{
    ConnectOverTcp();
    Choose("listBox", 0);
    Next();
    ASSERT_EQ(Shown(), "TfmEnterSerial");
    EXPECT_FALSE(Control<QLineEdit>("edtSerial")->isEnabled()); // the register has its number
    Next();
    FillRegistrationData(false);
    EXPECT_TRUE(Control<QPlainTextEdit>("Memo")->toPlainText().contains("7707083893"));
    Next();
    ASSERT_EQ(Shown(), "TfmFiscalizationInfo") << TakeErrors().join(u'|').toStdString();

    // What the register holds now.
    const TVirtualFiscalStorage FN = VirtualBench().FiscalStorage(TcpRegister);
    EXPECT_EQ(FN.State, TFNState::Registered);
    ASSERT_FALSE(FN.Documents.isEmpty());
    const TVirtualDocument &Doc = FN.Documents.last();
    EXPECT_EQ(Doc.Kind, TVirtualDocument::Registration);
    EXPECT_EQ(Doc.ReportType, 0);
    EXPECT_EQ(Doc.INN, "7707083893");
    EXPECT_EQ(Doc.RNM, "0000000001012345");
    EXPECT_EQ(Doc.TaxType, 2);
    EXPECT_EQ(Doc.WorkMode, 32);
    const TVirtualRegister R = VirtualBench().Register(TcpRegister);
    const int T18 = R.RealTable(18);
    const int T19 = R.RealTable(19);
    EXPECT_EQ(VirtualBench().TableValue(TcpRegister, T18, 1, 7).toString(), "ООО \"Ромашка\"");
    EXPECT_EQ(VirtualBench().TableValue(TcpRegister, T18, 1, 8).toString(), "Иванов И.И.");
    EXPECT_EQ(VirtualBench().TableValue(TcpRegister, T18, 1, 14).toString(), "Магазин");
    EXPECT_EQ(VirtualBench().TableValue(TcpRegister, T19, 1, 1).toString(), "ofd.example.ru");
    EXPECT_EQ(VirtualBench().TableValue(TcpRegister, T19, 1, 2).toInt(), 7777);
    EXPECT_EQ(VirtualBench().TableValue(TcpRegister, 10, 1, 4).toInt(), 2); // ФФД 1.05

    // The report shown, printed and saved.
    const TRegParams &Result = Controller().RegParams;
    EXPECT_EQ(Result.DocNumber, Doc.Number);
    EXPECT_EQ(Result.FiscalSign, Doc.FiscalSign);
    EXPECT_EQ(Result.KKTSerial, "0123456789");
    EXPECT_EQ(Result.DocType, 1);
    const QStringList Lines = MemoLines();
    const QString Report = Lines.join(u'\n');
    EXPECT_TRUE(Report.contains(Result.FiscalSign));
    EXPECT_TRUE(Report.contains(QStringLiteral("7707083893")));

    Click("btnPrintReceipt");
    const QStringList Tape = VirtualBench().Tape(TcpRegister);
    QStringList Expected = Lines;
    for (int I = 0; I < 8; ++I)
        Expected.append(QString());
    Expected.append(TapePartialCut); // this model has a cutter
    ASSERT_GE(Tape.size(), Expected.size());
    EXPECT_EQ(Tape.mid(Tape.size() - Expected.size()), Expected);

    const QString Saved = Dir.filePath(QStringLiteral("Fiscalization.txt"));
    Dialogs.QueueFileName(Saved);
    Click("btnSave");
    EXPECT_EQ(FileBytes(Saved), Cp1251Lines(Lines));
    EXPECT_TRUE(TakeErrors().isEmpty());

    // The register has the ОФД table: the link set-up follows, then the exchange check.
    Next();
    ASSERT_EQ(Shown(), "TfmSelectNetType");
    Choose("listBox", 0);
    Next();
    ASSERT_EQ(Shown(), "TfmEthernetParams");
    Next();
    ASSERT_EQ(Shown(), "TfmCheckEthernet");
    EXPECT_FALSE(Enabled("btnNext"));
    ASSERT_TRUE(WaitFor([&] { return Enabled("btnNext"); }));
    Next();
    ASSERT_EQ(Shown(), "TfmOFDExchangeState");
    Next();
    ASSERT_EQ(Shown(), "TfmFinalMessage");
    Next();
    EXPECT_EQ(Shown(), "TfmConnectDevice");
    EXPECT_TRUE(TakeErrors().isEmpty());
}

TEST_F(TRegistrationRoutes, ReregistrationWithTheSameFiscalStorage)
{
    RegisterBefore();
    ConnectOverTcp();
    Choose("listBox", 1);
    Next();
    FillRegistrationData(true);
    EXPECT_TRUE(Control<QLabel>("lbl1")->text().contains("перерегистрация"));
    Next();
    ASSERT_EQ(Shown(), "TfmFiscalizationInfo") << TakeErrors().join(u'|').toStdString();
    EXPECT_TRUE(Control<QLabel>("lbl1")->text().contains("перерегистрация"));

    const TVirtualFiscalStorage FN = VirtualBench().FiscalStorage(TcpRegister);
    ASSERT_GE(FN.Documents.size(), 2);
    const TVirtualDocument &Doc = FN.Documents.last();
    EXPECT_EQ(Doc.Kind, TVirtualDocument::Reregistration);
    EXPECT_EQ(Doc.ReportType, 2);
    EXPECT_EQ(Doc.INN, "7707083893"); // the register's own, shown in the disabled edits
    EXPECT_EQ(Doc.ReasonCode, 2); // "2. Замена ОФД", chosen on the tax-system page
    EXPECT_TRUE(VirtualBench().Log(TcpRegister).filter("FNBuildReregistrationReport").size() == 1);
    EXPECT_EQ(Controller().RegParams.DocType, 2);
    EXPECT_EQ(VirtualBench().TableValue(TcpRegister, VirtualBench().Register(TcpRegister).RealTable(18), 1, 8)
                  .toString(),
              "Иванов И.И.");
    EXPECT_TRUE(MemoLines().join(u'\n').contains(Controller().RegParams.FiscalSign));
    Next();
    EXPECT_EQ(Shown(), "TfmSelectNetType");
}

TEST_F(TRegistrationRoutes, ReregistrationWithANewFiscalStorage)
{
    RegisterBefore();
    VirtualBench().ReplaceFiscalStorage(TcpRegister);
    const QString NewFN = VirtualBench().FiscalStorage(TcpRegister).Serial;
    ConnectOverTcp();
    Choose("listBox", 2);
    Next();
    FillRegistrationData(false);
    Next();
    ASSERT_EQ(Shown(), "TfmFiscalizationInfo") << TakeErrors().join(u'|').toStdString();

    const TVirtualFiscalStorage FN = VirtualBench().FiscalStorage(TcpRegister);
    EXPECT_EQ(FN.State, TFNState::Registered);
    ASSERT_FALSE(FN.Documents.isEmpty());
    EXPECT_EQ(FN.Documents.last().Kind, TVirtualDocument::Registration);
    EXPECT_EQ(FN.Documents.last().ReportType, 1);
    EXPECT_EQ(Controller().RegParams.FNSerial, NewFN);
    EXPECT_EQ(Controller().RegParams.DocType, 2);

    const QString Saved = Dir.filePath(QStringLiteral("report.txt"));
    Dialogs.QueueFileName(Saved);
    Click("btnSave");
    EXPECT_EQ(FileBytes(Saved), Cp1251Lines(MemoLines()));
}
