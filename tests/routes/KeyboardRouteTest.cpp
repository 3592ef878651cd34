// A first registration and an archive closing walked with the keyboard alone.
#include "RouteHarness.h"

class TKeyboardRoutes : public TRouteTest
{
public:
    QWidget *Focused() const { return QApplication::focusWidget(); }
    void Key(Qt::Key AKey)
    {
        QWidget *Target = Focused();
        ASSERT_NE(Target, nullptr) << "nothing has the focus on " << Shown().toStdString();
        QTest::keyClick(Target, AKey);
    }
    void Enter() { Key(Qt::Key_Return); }
    void Keys(const QString &AText)
    {
        ASSERT_NE(Focused(), nullptr);
        QTest::keyClicks(Focused(), AText);
    }
    // Tab until the named control has the focus, as a person would.
    void TabTo(const char *AName)
    {
        for (int I = 0; I < 40; ++I) {
            if (Focused() && Focused()->objectName() == QLatin1String(AName))
                return;
            Key(Qt::Key_Tab);
        }
        FAIL() << AName << " cannot be reached with Tab on " << Shown().toStdString();
    }
    // Types into the focused edit, then Tab to the next one.
    void Field(const QString &AText)
    {
        Keys(AText);
        Key(Qt::Key_Tab);
    }
    // Replaces the texts of the edits from the focused one on, Enter in the last.
    void FillEdits(std::initializer_list<const char *> ATexts)
    {
        int Left = int(ATexts.size());
        for (const char *Text : ATexts) {
            auto *Edit = qobject_cast<QLineEdit *>(Focused());
            ASSERT_NE(Edit, nullptr);
            Edit->selectAll();
            Keys(QLatin1String(Text));
            Key(--Left > 0 ? Qt::Key_Tab : Qt::Key_Return);
        }
    }
};

TEST_F(TKeyboardRoutes, FirstRegistrationOverTcp)
{
    Window->activateWindow();
    Enter();
    ASSERT_EQ(Shown(), "TfmSelectPortType");
    Key(Qt::Key_Down); // TCP
    Enter();
    ASSERT_EQ(Shown(), "TfmTCPParams");
    ASSERT_EQ(Focused()->objectName(), "edtIP");
    Control<QLineEdit>("edtIP")->selectAll();
    Field(QStringLiteral("127.0.0.1"));
    Control<QLineEdit>("edtTCPPort")->selectAll();
    Field(QStringLiteral("7778"));
    TabTo("btnCheckConnection");
    Enter();
    ASSERT_TRUE(Enabled("btnNext")) << TakeErrors().join(u'|').toStdString();
    TabTo("btnNext");
    Enter();
    ASSERT_EQ(Shown(), "TfmSelectWorkType");
    Enter(); // "Фискализация новой ККТ"
    ASSERT_EQ(Shown(), "TfmEnterSerial");
    Enter(); // the register has its number
    ASSERT_EQ(Shown(), "TfmSelectClientType");
    Enter();
    ASSERT_EQ(Shown(), "TfmFFD");
    Enter();
    ASSERT_EQ(Shown(), "TfmOFDParams");
    TabTo("edtOFDServer");
    FillEdits({"ofd.example.ru", "7777", "OFD", "www.ofd.example.ru", "7704211201", "www.nalog.gov.ru"});
    ASSERT_EQ(Shown(), "TfmUserParams") << TakeErrors().join(u'|').toStdString();
    TabTo("edtUser");
    FillEdits({"Romashka", "Ivanov", "Moscow", "Hall", "kassa@example.ru"});
    ASSERT_EQ(Shown(), "TfmINN") << TakeErrors().join(u'|').toStdString();
    ASSERT_EQ(Focused()->objectName(), "edtINN");
    Field(QStringLiteral("7707083893"));
    Keys(TcpRegisterRNM());
    Enter();
    ASSERT_EQ(Shown(), "TfmWorkMode") << TakeErrors().join(u'|').toStdString();
    TabTo("chkTax1");
    Key(Qt::Key_Space);
    Enter();
    ASSERT_EQ(Shown(), "TfmFiscalizationBefore") << TakeErrors().join(u'|').toStdString();
    Enter();
    ASSERT_EQ(Shown(), "TfmFiscalizationInfo") << TakeErrors().join(u'|').toStdString();
    EXPECT_EQ(VirtualBench().FiscalStorage(TcpRegister).State, TFNState::Registered);
    TabTo("btnPrintReceipt");
    Enter();
    EXPECT_EQ(VirtualBench().Tape(TcpRegister).last(), TapePartialCut);
    TabTo("btnNext");
    Enter();
    ASSERT_EQ(Shown(), "TfmSelectNetType");
    Enter(); // Ethernet
    ASSERT_EQ(Shown(), "TfmEthernetParams");
    Enter();
    ASSERT_EQ(Shown(), "TfmCheckEthernet");
    ASSERT_TRUE(WaitFor([&] { return Enabled("btnNext"); }));
    TabTo("btnNext");
    Enter();
    ASSERT_EQ(Shown(), "TfmOFDExchangeState");
    TabTo("btnNext");
    Enter();
    ASSERT_EQ(Shown(), "TfmFinalMessage");
    Enter();
    EXPECT_EQ(Shown(), "TfmConnectDevice");
    EXPECT_TRUE(TakeErrors().isEmpty());
}

TEST_F(TKeyboardRoutes, ArchiveClosing)
{
    RegisterBefore();
    VirtualBench().SetUnsent(TcpRegister, 0); // the ОФД has taken the registration report
    Window->activateWindow();
    ConnectOverTcp();
    Control<QListWidget>("listBox")->setFocus();
    for (int I = 0; I < 3; ++I)
        Key(Qt::Key_Down);
    Enter();
    ASSERT_EQ(Shown(), "TfmCheckStatusBeforeCloseFN");
    ASSERT_TRUE(Enabled("btnNext"));
    TabTo("btnNext");
    Enter();
    ASSERT_EQ(Shown(), "TfmCloseFN");
    EXPECT_EQ(VirtualBench().FiscalStorage(TcpRegister).State, TFNState::ArchiveClosed);
    TabTo("btnNext");
    Enter();
    EXPECT_EQ(Shown(), "TfmSelectWorkType");
    EXPECT_TRUE(TakeErrors().isEmpty());
}
