// Renders every page of the wizard and the driver-settings dialog offscreen on the default bench
// into SCREENSHOT_DIR (scripts/screenshots.sh), one PNG a page named by its class. The routes
// are walked through the real main window as the route tests walk them; each page is grabbed
// filled in, just before "Далее >" leaves it. Fails when a page cannot be reached or grabbed.
#include "routes/RouteHarness.h"

#include "device/SessionLog.h"
#include "emulatorui/VirtualPropertiesDialog.h"
#include "pages/PageList.h"

#include <QDir>
#include <QPixmap>
#include <QSet>

namespace {

QString OutputDir()
{
    const QString Dir = qEnvironmentVariable("SCREENSHOT_DIR");
    return Dir.isEmpty() ? QStringLiteral("screenshots") : Dir;
}

// The classes grabbed so far, across the routes.
QSet<QString> &Grabbed()
{
    static QSet<QString> S;
    return S;
}

bool Save(QWidget &AWidget, const QString &AName)
{
    QCoreApplication::processEvents();
    const QString Path = QDir(OutputDir()).filePath(AName + QStringLiteral(".png"));
    if (!AWidget.grab().save(Path))
        return false;
    Grabbed().insert(AName);
    return true;
}

class TScreenshots : public TRouteTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(OutputDir())) << OutputDir().toStdString();
        // The log folder the driver-settings dialog shows lies in a scratch data folder.
        QCoreApplication::setApplicationName(QStringLiteral("FiscalWizard"));
        qputenv("XDG_DATA_HOME", QDir(QDir::tempPath()).filePath(QStringLiteral("fiscal-wizard-screenshots")).toUtf8());
        OpenSessionLog(DefaultSessionLogFolder());
        TRouteTest::SetUp();
        // The same dates on every run.
        VirtualBench().SetCurrentDateTime(QDateTime(QDate(2026, 3, 2), QTime(10, 15)));
        BeforeNext = [this] { Shot(); };
    }
    void TearDown() override
    {
        TRouteTest::TearDown();
        CloseSessionLog();
    }

    // The displayed page, the first time its class is shown.
    void Shot()
    {
        if (Grabbed().contains(Shown()))
            return;
        EXPECT_TRUE(Save(*Window, Shown())) << Shown().toStdString();
    }
    void Settle(const char *AButton = "btnNext")
    {
        ASSERT_TRUE(WaitFor([&] { return Enabled(AButton); })) << Shown().toStdString();
    }
};

TEST_F(TScreenshots, FirstRegistrationFoundByTheSearch)
{
    Shot();
    PressEnter();
    ASSERT_EQ(Shown(), "TfmSelectPortType");
    Choose("listBox", 0);
    Next();
    ASSERT_EQ(Shown(), "TfmSearchDevice");
    Settle();
    Next();
    ASSERT_EQ(Shown(), "TfmSelectWorkType");
    Choose("listBox", 0);
    Next();
    ASSERT_EQ(Shown(), "TfmEnterSerial");
    Type("edtSerial", QStringLiteral("0012345678"));
    Next();
    RNM = ValidRNM(QStringLiteral("1"), ValidINN, QStringLiteral("0012345678"));
    FillRegistrationData(false);
    Next();
    ASSERT_EQ(Shown(), "TfmFiscalizationInfo") << TakeErrors().join(u'|').toStdString();
    Next();
    ASSERT_EQ(Shown(), "TfmSelectNetType");
    Choose("listBox", 0);
    Next();
    ASSERT_EQ(Shown(), "TfmEthernetParams");
    Next();
    ASSERT_EQ(Shown(), "TfmCheckEthernet");
    Settle();
    Next();
    ASSERT_EQ(Shown(), "TfmOFDExchangeState");
    Next();
    ASSERT_EQ(Shown(), "TfmFinalMessage");
    Next();
    EXPECT_EQ(Shown(), "TfmConnectDevice");

    // The driver's settings with the registered register and its paper tape.
    TVirtualOrmel Settings;
    TfmVirtualProperties Dialog(Settings);
    Dialog.show();
    EXPECT_TRUE(Save(Dialog, QStringLiteral("VirtualProperties")));
    // The bench window beside the wizard, the report on the register's tape.
    Bench()->Refresh();
    EXPECT_TRUE(Save(*Bench(), QStringLiteral("VirtualBenchWindow")));
    EXPECT_TRUE(TakeErrors().isEmpty());
}

TEST_F(TScreenshots, LinkSetUpOverWiFiAndRNDIS)
{
    RegisterBefore();
    ConnectOverTcp();
    Choose("listBox", 4); // "Настройка связи с ОФД"
    Next();
    ASSERT_EQ(Shown(), "TfmOFDParams");
    Next();
    ASSERT_EQ(Shown(), "TfmSelectNetType") << TakeErrors().join(u'|').toStdString();
    Choose("listBox", 1);
    Next();
    ASSERT_EQ(Shown(), "TfmWiFiParams");
    Type("edtWiFiSSID", QStringLiteral("Торговый зал"));
    Type("edtWiFiPass", QStringLiteral("пароль"));
    Next();
    ASSERT_EQ(Shown(), "TfmOFDExchangeState") << TakeErrors().join(u'|').toStdString();
    Click("btnPrev");
    Click("btnPrev");
    ASSERT_EQ(Shown(), "TfmSelectNetType");
    Choose("listBox", 2);
    Next();
    ASSERT_EQ(Shown(), "TfmRNDISParams");
    Type("ipStatic", QStringLiteral("192.168.137.111"));
    Type("ipMask", QStringLiteral("255.255.255.0"));
    Type("edtTCPPort", QStringLiteral("7779"));
    Next();
    ASSERT_EQ(Shown(), "TfmCheckRNDIS") << TakeErrors().join(u'|').toStdString();
    Settle();
    Shot();
}

TEST_F(TScreenshots, ArchiveClosing)
{
    RegisterBefore();
    VirtualBench().SetUnsent(TcpRegister, 0); // everything sent: the archive may be closed
    ConnectOverTcp();
    Choose("listBox", 3);
    Next();
    ASSERT_EQ(Shown(), "TfmCheckStatusBeforeCloseFN");
    Settle();
    Next();
    ASSERT_EQ(Shown(), "TfmCloseFN") << TakeErrors().join(u'|').toStdString();
    Shot();
}

TEST_F(TScreenshots, FileExchangeMode)
{
    Controller().Q9Mode = true;
    ConnectOverTcp();
    Choose("listBox", 0);
    Next();
    ASSERT_EQ(Shown(), "TfmEnterSerial");
    Next();
    ASSERT_EQ(Shown(), "TfmKKTParamsQ9");
    Type("edtFactoryCode", QStringLiteral("F-01"));
    Type("edtAutomatNumber", QStringLiteral("A7"));
    Dialogs.QueueFileName(Dir.filePath(QStringLiteral("kkt.txt")));
    Next();
    ASSERT_EQ(Shown(), "TfmOpenRegParamsQ9") << TakeErrors().join(u'|').toStdString();
    Shot();
}

// Runs last: every page of the wizard has its picture.
TEST(TScreenshotsDone, EveryPageWasRendered)
{
    QStringList Missing;
    for (TParamPageClass Class : WizardPageClasses())
        if (!Grabbed().contains(QLatin1String(Class->className())))
            Missing.append(QLatin1String(Class->className()));
    EXPECT_TRUE(Missing.isEmpty()) << Missing.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(Grabbed().contains(QStringLiteral("VirtualProperties")));
    EXPECT_TRUE(Grabbed().contains(QStringLiteral("VirtualBenchWindow")));
}

} // namespace
