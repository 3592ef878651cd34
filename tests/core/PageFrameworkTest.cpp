// The page list and the main window's registration of the wizard's pages.
#include "core/Dialogs.h"
#include "core/Version.h"
#include "core/fmuMain.h"
#include "device/untDriver.h"
#include "emulator/VirtualRegister.h"
#include "pages/PageList.h"
#include "pages/fmuSelectPortType.h"
#include "support/BenchData.h"
#include "support/PageTestUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
QStringList Destroyed;

class TRecordingPage : public TParamPage
{
public:
    explicit TRecordingPage(const QString &AName) { setObjectName(AName); }
    ~TRecordingPage() override { Destroyed.append(objectName()); }
};
} // namespace

TEST(ParamPages, ListExistsOnlyWhileItHoldsPages)
{
    TParamPages Pages;
    EXPECT_FALSE(Pages.HasList());
    EXPECT_EQ(Pages.Count(), 0);
    auto *First = new TRecordingPage(QStringLiteral("1"));
    auto *Second = new TRecordingPage(QStringLiteral("2"));
    First->SetOwner(&Pages);
    Second->SetOwner(&Pages);
    EXPECT_TRUE(Pages.HasList());
    EXPECT_EQ(Pages.Count(), 2);
    EXPECT_EQ(Second->Index(), 1);
    EXPECT_EQ(First->Owner(), &Pages);

    First->SetOwner(nullptr);
    EXPECT_EQ(First->Owner(), nullptr);
    EXPECT_EQ(Second->Index(), 0);
    delete Second; // leaves the list on destruction
    EXPECT_FALSE(Pages.HasList());
    EXPECT_EQ(Pages.Count(), 0);
    delete First;
}

TEST(ParamPages, DestroyingTheListDestroysEveryPageFirstToLast)
{
    Destroyed.clear();
    auto *Pages = new TParamPages;
    for (const char *Name : {"a", "b", "c"})
        (new TRecordingPage(QLatin1String(Name)))->SetOwner(Pages);
    Pages->Items(1)->SetTag(7);
    Pages->Items(2)->SetTag(7);
    EXPECT_EQ(Pages->PageIndexByTag(7), 1);
    EXPECT_EQ(Pages->PageIndexByTag(0), 0);
    EXPECT_EQ(Pages->PageIndexByTag(42), -1);
    delete Pages;
    EXPECT_EQ(Destroyed, QStringList({"a", "b", "c"}));
}

TEST(ParamPages, BaseOperationsDoNothing)
{
    TParamPage Page;
    EXPECT_EQ(Page.Info(), QString());
    EXPECT_EQ(Page.Index(), -1);
    Page.Next();
    Page.Prev();
    Page.Home();
    Page.CloseEvent();
    Page.SetDefaults();
    Page.UpdatePage();
    Page.UpdateObject();
}

TEST(MainWindow, RegistersEveryPageInOrderWithItsCaption)
{
    const std::pair<const char *, const char *> Expected[] = {
        {"TfmConnectDevice", "Подключите устройство"},
        {"TfmSearchDevice", "Поиск устройств"},
        {"TfmSelectWorkType", "Выберите тип работы"},
        {"TfmSelectClientType", "Выберите тип работы"},
        {"TfmEnterSerial", "Введите заводской номер"},
        {"TfmOFDParams", "Настройки ОФД"},
        {"TfmUserParams", "Настройки места установки ККТ"},
        {"TfmWorkMode", "Тип налогообложения и режим работы ККТ"},
        {"TfmINN", "Введите ИНН и РНМ ККТ"},
        {"TfmFiscalizationBefore", "Регистрация ККТ"},
        {"TfmFiscalizationInfo", "Печать чека о фискализации"},
        {"TfmSelectNetType", "Выберите тип подключения к ОФД"},
        {"TfmEthernetParams", "Параметры Ethernet"},
        {"TfmRNDISParams", "Настройки подключения RNDIS"},
        {"TfmWiFiParams", "Настройки подключения WiFi"},
        {"TfmCheckRNDIS", "Проверка связи по RNDIS"},
        {"TfmOFDExchangeState", "Проверка отправки данных в ОФД"},
        {"TfmFinalMessage", "Завершение"},
        {"TfmSelectPortType", "Выберите тип подключения к ККТ"},
        {"TfmTCPParams", "Параметры подключения по TCP"},
        {"TfmCheckEthernet", "Проверка связи по Ethernet"},
        {"TfmFFD", "Версия ФФД"},
        {"TfmCloseFN", "Закрытие архива ФН"},
        {"TfmKKTParamsQ9", "Сохранить параметры ФР (Q9)"},
        {"TfmOpenRegParamsQ9", "Открыть файл с парметрами (Q9)"},
        {"TfmCheckStatusBeforeCloseFN", "Проверка состояния отправки сообщений"},
    };
    TScriptedDialogs Dialogs;
    ResetController();
    TfmMain Window(WizardPageClasses());
    ASSERT_EQ(Window.Pages()->Count(), int(std::size(Expected)));
    for (int I = 0; I < Window.Pages()->Count(); ++I) {
        EXPECT_STREQ(Window.Page(I)->metaObject()->className(), Expected[I].first);
        EXPECT_EQ(Window.Page(I)->Caption(), QString::fromUtf8(Expected[I].second));
        EXPECT_EQ(Window.Page(I)->Index(), I);
    }
    EXPECT_EQ(Controller().CurrentPage, Window.Page(0));
    EXPECT_EQ(Window.PageIndex(), -1); // nothing displayed before the window appears
}

TEST(MainWindow, CaptionShowsTheVersionAndTheFileExchangeMode)
{
    // The version of the build (project(... VERSION)), as four numbers.
    EXPECT_EQ(GetAppVersion(), QStringLiteral(APP_VERSION));
    EXPECT_EQ(GetAppVersion().split(u'.').size(), 4);
    EXPECT_TRUE(GetAppDir().endsWith(u'/'));
    const QString Caption = QStringLiteral("КАЛИНДОР: Мастер фискализации v") + QStringLiteral(APP_VERSION);
    // Q9.ini beside the program (the place of a copied program) or in the user's configuration
    // folder (the place for the installed one, whose folder is /usr/bin).
    QTemporaryDir Config;
    ASSERT_TRUE(Config.isValid());
    const QByteArray OldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", Config.path().toLocal8Bit());
    const QStringList Places = ConfigFilePlaces(QStringLiteral("Q9.ini"));
    ASSERT_EQ(Places.size(), 2);
    EXPECT_EQ(Places[0], GetAppDir() + QStringLiteral("Q9.ini"));
    EXPECT_EQ(Places[1], Config.path() + u'/' + QCoreApplication::applicationName() + QStringLiteral("/Q9.ini"));
    struct TCase
    {
        const char *Name;
        QStringList Files;
        bool Q9;
    };
    const TCase Cases[] = {
        {"none", {}, false},
        {"beside the program", {Places[0]}, true},
        {"in the user's configuration folder", {Places[1]}, true},
        {"in both", Places, true},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        for (const QString &Place : Places)
            QFile::remove(Place);
        for (const QString &Place : Case.Files) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(Place).path()));
            QFile File(Place);
            ASSERT_TRUE(File.open(QIODevice::WriteOnly)); // its content is never read
            File.write("garbage");
        }
        EXPECT_EQ(FindConfigFile(QStringLiteral("Q9.ini")), Case.Files.value(0));
        TfmMain Window({});
        EXPECT_EQ(Window.windowTitle(), Case.Q9 ? Caption + QStringLiteral(" [Q9]") : Caption);
        EXPECT_EQ(Controller().Q9Mode, Case.Q9);
    }
    for (const QString &Place : Places)
        QFile::remove(Place);
    if (OldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", OldConfig);
}

namespace {
class TLargePage : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLargePage(QWidget *AParent = nullptr) : TParamPage(AParent)
    {
        resize(800, 400);
        setWindowTitle(QStringLiteral("Большая"));
    }
};
class TSmallPage : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSmallPage(QWidget *AParent = nullptr) : TParamPage(AParent) { resize(300, 200); }
};
} // namespace

TEST(MainWindow, GrowsForTheLargestPageAndKeepsTheButtonsCentred)
{
    {
        TfmMain Window({&TSmallPage::staticMetaObject});
        Window.show();
        EXPECT_EQ(Window.size(), QSize(730, 458));
        auto *Buttons = Window.findChild<QWidget *>(QStringLiteral("pnlButtons"));
        EXPECT_EQ(Buttons->x(), (730 - 297) / 2);
        EXPECT_EQ(Window.findChild<QWidget *>(QStringLiteral("pnlTop"))->height(), 41);
        EXPECT_EQ(Window.findChild<QWidget *>(QStringLiteral("pnlBottom"))->height(), 66);
        Window.resize(900, 500);
        EXPECT_EQ(Buttons->x(), (900 - 297) / 2);
        EXPECT_EQ(Window.Page(0)->size(), QSize(900, 500 - 41 - 66));
    }
    // The larger page is built behind the first frame, and the window grows then.
    TfmMain Window({&TSmallPage::staticMetaObject, &TLargePage::staticMetaObject});
    Window.show();
    EXPECT_TRUE(WaitFor([&] { return Window.size() == QSize(800, 400 + 41 + 66); }));
    EXPECT_EQ(Window.minimumSize(), QSize(800, 400 + 41 + 66));
}

// The window appears with its first page only; the others are built once, behind the first
// frame, and the window keeps the size it showed with.
TEST(MainWindow, BuildsTheOtherPagesAfterTheFirstFrameAtTheSameSize)
{
    TScriptedDialogs Dialogs;
    FreshBench();
    TfmMain Window(WizardPageClasses());
    auto Built = [&] { return Window.findChildren<TParamPage *>().size(); };
    EXPECT_EQ(Built(), 1);
    Window.show();
    EXPECT_EQ(Built(), 1);
    EXPECT_EQ(Window.size(), QSize(730, 458)); // as with every page built before the window
    EXPECT_EQ(Window.PageIndex(), 0);
    ASSERT_TRUE(WaitFor([&] { return Built() == 26; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(Built(), 26);
    EXPECT_EQ(Window.size(), QSize(730, 458));
    EXPECT_EQ(Window.minimumSize(), QSize(730, 458));
}

// A step taken before the other pages exist builds them then, each once, and finds its page.
TEST(MainWindow, AStepBeforeTheFirstFrameReachesABuiltPage)
{
    TScriptedDialogs Dialogs;
    FreshBench();
    TfmMain Window(WizardPageClasses());
    Window.show();
    ASSERT_EQ(Window.findChildren<TParamPage *>().size(), 1);
    ClickNext(Window);
    EXPECT_TRUE(IsShown(Window, &TfmSelectPortType::staticMetaObject));
    EXPECT_EQ(Window.findChildren<TParamPage *>().size(), 26);
    EXPECT_EQ(Window.findChild<QLabel *>(QStringLiteral("lblCaption"))->text(), "Выберите тип подключения к ККТ");
    QCoreApplication::processEvents(); // the queued build finds nothing left to do
    EXPECT_EQ(Window.findChildren<TParamPage *>().size(), 26);
    EXPECT_EQ(Window.Pages()->Count(), 26);
    EXPECT_EQ(Controller().CurrentPage, Window.PageOfClass(&TfmSelectPortType::staticMetaObject));
}

TEST(MainWindow, DriverSettingsButtonDisconnectsThenOpensTheDriversDialog)
{
    TScriptedDialogs Dialogs;
    VirtualBench().ResetForTest();
    InstallVirtualRegister();
    {
        TfmMain Window({&TSmallPage::staticMetaObject});
        Window.show();
        auto *Menu = Window.findChild<QToolButton *>(QStringLiteral("btnMenu"));
        QTest::mouseClick(Menu, Qt::LeftButton); // no driver object yet
        EXPECT_EQ(Dialogs.Errors(), QStringList({"Не установлен драйвер ФР."}));
        CreateAdminDriver();
        VirtualBench().ClearLog();
        QTest::mouseClick(Menu, Qt::LeftButton);
        EXPECT_EQ(VirtualBench().Log(), QStringList({"Disconnect", "ShowProperties"}));
        EXPECT_EQ(VirtualBench().PropertiesDialogCalls(), 1);
    }
    EXPECT_EQ(Driver, nullptr); // the window frees the driver object when it is destroyed
}

#include "PageFrameworkTest.moc"
