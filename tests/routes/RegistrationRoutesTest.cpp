// Registration routes walked through the real main window against the virtual register.
#include "RouteHarness.h"

class TRegistrationRoutes : public TRouteTest
{
public:
    // On the Ethernet page: a static address and another port, in force after the restart.
    void SetStaticAddress()
    {
        auto *DHCP = Control<QCheckBox>("chkDHCP");
        if (DHCP->isChecked())
            Click("chkDHCP");
        Type("ipStatic", QStringLiteral("192.168.1.50"));
        Type("ipMask", QStringLiteral("255.255.255.0"));
        Type("ipGateway", QStringLiteral("192.168.1.1"));
        Type("edtTCPPort", QStringLiteral("7790"));
    }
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
    EXPECT_EQ(Doc.RNM, TcpRegisterRNM());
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
    SetStaticAddress();
    Next();
    ASSERT_EQ(Shown(), "TfmCheckEthernet");
    EXPECT_FALSE(Enabled("btnNext"));
    ASSERT_TRUE(WaitFor([&] { return Enabled("btnNext"); }));
    EXPECT_EQ(Control<QLabel>("lblStatus")->text(),
              "Связь успешно установлена: 192.168.1.50:7790\r\nНажмите \"Далее\"");
    Next();
    ExchangeCheckToTheEnd();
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
    EXPECT_EQ(Doc.ReasonCode, 2);     // "2. Замена ОФД", chosen on the tax-system page
    EXPECT_TRUE(VirtualBench().Log(TcpRegister).filter("FNBuildReregistrationReport").size() == 1);
    EXPECT_EQ(Controller().RegParams.DocType, 2);
    EXPECT_EQ(
        VirtualBench().TableValue(TcpRegister, VirtualBench().Register(TcpRegister).RealTable(18), 1, 8).toString(),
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

// A user who does not restart the register where the pages ask for it does not get through.
TEST_F(TRegistrationRoutes, WithoutTheRestartTheSerialNumberIsNotInForce)
{
    RestartWhenAsked = false;
    // The serial number is not in force: the ИНН page cannot check the РНМ, and the register
    // would refuse the registration.
    VirtualBench().EditRegister(TcpRegister, [](TVirtualRegister &R) { R.Serial.clear(); });
    ConnectOverTcp();
    Choose("listBox", 0);
    Next();
    ASSERT_EQ(Shown(), "TfmEnterSerial");
    Type("edtSerial", TcpRegisterSerial);
    Next();
    EXPECT_EQ(Dialogs.PlainMessages(), QStringList({"Заводской номер успешно введен!\r\nПерезагрузите устройство"}));
    ASSERT_EQ(Shown(), "TfmSelectClientType");
    // The bench window says what the register waits for, all the way to where it fails.
    EXPECT_TRUE(WaitFor([&] { return BenchState(TcpRegister) == "ждет перезагрузки: новый заводской номер"; }));
    Choose("listBox", 0);
    Next();
    Next();
    ASSERT_EQ(Shown(), "TfmOFDParams");
    TypeOFDSettings();
    Next();
    ASSERT_EQ(Shown(), "TfmUserParams");
    for (const char *Edit : {"edtUser", "edtOperator", "edtAddress", "edtPaymentPlace", "edtSenderEmail"})
        Type(Edit, QStringLiteral("значение"));
    Next();
    ASSERT_EQ(Shown(), "TfmINN");
    Type("edtINN", ValidINN);
    Type("edtRNM", TcpRegisterRNM());
    TakeErrors();
    Next();
    EXPECT_EQ(TakeErrors(), QStringList{"Заводской номер ККТ не введен или ККТ не перезагружена после его ввода: "
                                        "РНМ проверить нельзя."});
    ASSERT_EQ(Shown(), "TfmINN");
    EXPECT_TRUE(WaitFor([&] { return BenchState(TcpRegister) == "ждет перезагрузки: новый заводской номер"; }));
    // The restart afterwards mends it.
    RestartWorkingRegister();
    EXPECT_EQ(StatesBeforeRestart, QStringList{"ждет перезагрузки: новый заводской номер"});
    Next();
    EXPECT_EQ(Shown(), "TfmWorkMode");
}

TEST_F(TRegistrationRoutes, WithoutTheRestartTheNewNetworkSettingsAreNotInForce)
{
    RestartWhenAsked = false;
    RegisterBefore();
    ConnectOverTcp();
    Choose("listBox", 4);
    Next();
    ASSERT_EQ(Shown(), "TfmOFDParams");
    Next();
    ASSERT_EQ(Shown(), "TfmSelectNetType") << TakeErrors().join(u'|').toStdString();
    Choose("listBox", 0);
    Next();
    SetStaticAddress();
    Next();
    ExpectLinkChecked("TfmCheckEthernet", QStringLiteral("Ошибка подключения к : 192.168.1.50:7790, Нет связи"));
    EXPECT_TRUE(WaitFor([&] { return BenchState(TcpRegister) == "ждет перезагрузки: новые настройки сети"; }));
    // Restarted now, "Повторить" gets through.
    RestartWorkingRegister();
    Click("btnStart");
    ExpectLinkChecked("TfmCheckEthernet", QStringLiteral("Связь успешно установлена: 192.168.1.50:7790"));
}

// The network pages' boxes ask for the restart and OK: the user restarts the register in the
// bench window while the box is up, and the new settings are in force when the walk goes on.
TEST_F(TRegistrationRoutes, NetworkSettingsWithTheRestartInTheBenchWindowWhileTheBoxIsUp)
{
    struct TCase
    {
        int Item;
        const char *Page;
        std::function<void(TRegistrationRoutes &)> Fill;
        const char *CheckPage; // the page that checks the link; nullptr: none
        QString Box;
    };
    const TCase Cases[] = {
        {0, "TfmEthernetParams", [](TRegistrationRoutes &T) { T.SetStaticAddress(); }, "TfmCheckEthernet",
         QStringLiteral("Настройки Ethernet успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\"")},
        {1, "TfmWiFiParams",
         [](TRegistrationRoutes &T) {
             T.Type("edtWiFiSSID", QStringLiteral("Kassa"));
             T.Type("edtWiFiPass", QStringLiteral("secret12"));
         },
         nullptr, QStringLiteral("Настройки WiFi успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\"")},
        {2, "TfmRNDISParams",
         [](TRegistrationRoutes &T) {
             T.Type("ipStatic", QStringLiteral("192.168.137.111"));
             T.Type("ipMask", QStringLiteral("255.255.255.0"));
             T.Type("edtTCPPort", QStringLiteral("7779"));
         },
         "TfmCheckRNDIS",
         QStringLiteral("Настройки RNDIS успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\"")},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Page);
        FreshBench();
        OpenWindow();
        OpenBenchWindow();
        StatesBeforeRestart.clear();
        Dialogs.Clear();
        RegisterBefore();
        ConnectOverTcp();
        Choose("listBox", 4);
        Next();
        ASSERT_EQ(Shown(), "TfmOFDParams");
        Next();
        ASSERT_EQ(Shown(), "TfmSelectNetType") << TakeErrors().join(u'|').toStdString();
        Choose("listBox", Case.Item);
        Next();
        ASSERT_EQ(Shown(), Case.Page);
        Case.Fill(*this);
        Next();
        EXPECT_EQ(Dialogs.Informations(), QStringList{Case.Box});
        EXPECT_EQ(StatesBeforeRestart, QStringList{"ждет перезагрузки: новые настройки сети"});
        EXPECT_EQ(BenchState(TcpRegister), "работает");
        if (Case.CheckPage) {
            ASSERT_EQ(Shown(), Case.CheckPage) << TakeErrors().join(u'|').toStdString();
            ASSERT_TRUE(WaitFor([&] { return Enabled("btnNext"); }));
            EXPECT_TRUE(Control<QLabel>("lblStatus")->text().startsWith("Связь успешно установлена"))
                << Control<QLabel>("lblStatus")->text().toStdString();
        } else {
            EXPECT_EQ(Shown(), "TfmOFDExchangeState") << TakeErrors().join(u'|').toStdString();
        }
        CloseWindow();
    }
}
