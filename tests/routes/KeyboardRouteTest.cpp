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
    // The names of the controls Tab (or Shift+Tab) visits from the focused one until it is
    // back there.
    QStringList Cycle(Qt::Key AKey)
    {
        QStringList Names;
        QWidget *Start = Focused();
        for (int I = 0; I < 30 && Focused(); ++I) {
            Names.append(Focused()->objectName());
            QTest::keyClick(Focused(), AKey);
            if (Focused() == Start)
                return Names;
        }
        ADD_FAILURE() << "Tab does not come back: " << Names.join(u' ').toStdString();
        return Names;
    }
    QString FocusedName() const { return Focused() ? Focused()->objectName() : QStringLiteral("<nothing>"); }
    void WalkArchiveClosing(int AUnsent);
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
    // The check succeeded: the focus is on "Далее >", Enter goes on.
    EXPECT_EQ(Focused()->objectName(), "btnNext");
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
    // The link works: Enter goes on, as the status says.
    EXPECT_EQ(FocusedName(), "btnNext");
    // The registration report still waits for the ОФД.
    VirtualBench().EditRegister(TcpRegister, [](TVirtualRegister &R) { R.Network.OfdReachable = false; });
    VirtualBench().SetUnsent(TcpRegister, 1);
    Enter();
    ASSERT_EQ(Shown(), "TfmOFDExchangeState");
    EXPECT_EQ(FocusedName(), "btnRefresh");
    Enter(); // still waiting: the focus stays for another look
    EXPECT_EQ(FocusedName(), "btnRefresh");
    VirtualBench().SetUnsent(TcpRegister, 0);
    Enter();
    EXPECT_EQ(FocusedName(), "btnNext");
    Enter();
    ASSERT_EQ(Shown(), "TfmFinalMessage");
    Enter();
    EXPECT_EQ(Shown(), "TfmConnectDevice");
    EXPECT_TRUE(TakeErrors().isEmpty());
}

// The archive closing with AUnsent messages waiting when the check page is shown.
void TKeyboardRoutes::WalkArchiveClosing(int AUnsent)
{
    RegisterBefore();
    // The registration report waits for the ОФД until the test lets it go.
    VirtualBench().EditRegister(TcpRegister, [](TVirtualRegister &R) { R.Network.OfdReachable = false; });
    VirtualBench().SetUnsent(TcpRegister, AUnsent);
    Window->activateWindow();
    ConnectOverTcp();
    Control<QListWidget>("listBox")->setFocus();
    for (int I = 0; I < 3; ++I)
        Key(Qt::Key_Down);
    Enter();
    ASSERT_EQ(Shown(), "TfmCheckStatusBeforeCloseFN");
    if (AUnsent > 0) {
        EXPECT_FALSE(Enabled("btnNext"));
        EXPECT_EQ(FocusedName(), "btnUpdataState");
        Enter();
        EXPECT_FALSE(Enabled("btnNext"));
        EXPECT_EQ(FocusedName(), "btnUpdataState");
        VirtualBench().SetUnsent(TcpRegister, 0); // the ОФД has taken the registration report
        Enter();
    }
    // Nothing waits: Enter closes the archive, as the page says.
    ASSERT_TRUE(Enabled("btnNext"));
    EXPECT_EQ(FocusedName(), "btnNext");
    Enter();
    ASSERT_EQ(Shown(), "TfmCloseFN");
    EXPECT_EQ(VirtualBench().FiscalStorage(TcpRegister).State, TFNState::ArchiveClosed);
    TabTo("btnNext");
    Enter();
    EXPECT_EQ(Shown(), "TfmSelectWorkType");
    EXPECT_TRUE(TakeErrors().isEmpty());
}

TEST_F(TKeyboardRoutes, ArchiveClosing)
{
    WalkArchiveClosing(0);
}

TEST_F(TKeyboardRoutes, ArchiveClosingAfterTheMessagesHaveGone)
{
    WalkArchiveClosing(1);
}

TEST_F(TKeyboardRoutes, TabRunsThroughThePageThenTheButtonRow)
{
    Window->activateWindow();
    // Only the buttons take the focus on the first page, where "< Назад" is disabled.
    EXPECT_EQ(Cycle(Qt::Key_Tab), QStringList({"btnNext", "btnMenu", "btnHome"}));
    Enter();
    ASSERT_EQ(Shown(), "TfmSelectPortType");
    EXPECT_EQ(Cycle(Qt::Key_Tab),
              QStringList({"listBox", "edtSysAdminPassword", "btnPrev", "btnNext", "btnMenu", "btnHome"}));
    Key(Qt::Key_Down);
    Enter();
    ASSERT_EQ(Shown(), "TfmTCPParams");
    // "Далее >" is disabled until the connection is checked.
    EXPECT_EQ(Cycle(Qt::Key_Tab),
              QStringList({"edtIP", "edtTCPPort", "btnCheckConnection", "btnPrev", "btnMenu", "btnHome"}));
    TabTo("btnCheckConnection");
    Enter();
    ASSERT_TRUE(Enabled("btnNext"));
    TabTo("edtIP");
    EXPECT_EQ(Cycle(Qt::Key_Tab),
              QStringList({"edtIP", "edtTCPPort", "btnCheckConnection", "btnPrev", "btnNext", "btnMenu", "btnHome"}));
    EXPECT_EQ(Cycle(Qt::Key_Backtab),
              QStringList({"edtIP", "btnHome", "btnMenu", "btnNext", "btnPrev", "btnCheckConnection", "edtTCPPort"}));
    // One Tab past the last control is "< Назад", and home is the last stop of the row.
    TabTo("btnCheckConnection");
    Key(Qt::Key_Tab);
    EXPECT_EQ(FocusedName(), "btnPrev");
    EXPECT_TRUE(TakeErrors().isEmpty());
}
