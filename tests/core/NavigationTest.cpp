// The forward, back and home steps of the main window, on small pages of the test's own.
#include "support/PageTest.h"

#include "base/Exceptions.h"
#include "controller/untController.h"
#include "core/Dialogs.h"
#include "core/fmuMain.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>

// What the test pages do and what happened to them.
struct TPageScript
{
    std::map<QString, std::function<void()>> Next; // by object name
    std::map<QString, int> Shown;
    QStringList Events;
    QString FailingShow;
};
static TPageScript Script;

class TTestPage : public TParamPage
{
    Q_OBJECT
public:
    using TParamPage::TParamPage;
    void Next() override
    {
        auto It = Script.Next.find(objectName());
        if (It != Script.Next.end())
            It->second();
    }
    void FormShow() override
    {
        ++Script.Shown[objectName()];
        if (Script.FailingShow == objectName())
            throw Exception(QStringLiteral("Ошибка -1, Нет связи"));
    }
    void CloseEvent() override { Script.Events.append(QStringLiteral("close ") + objectName()); }
    void Prev() override { Script.Events.append(QStringLiteral("prev ") + objectName()); }
    void Home() override { Script.Events.append(QStringLiteral("home ") + objectName()); }
    ~TTestPage() override { Script.Events.append(QStringLiteral("destroy ") + objectName()); }
};

#define TEST_PAGE(Name, Base, Caption)                                        \
    class Name : public Base                                                  \
    {                                                                         \
        Q_OBJECT                                                              \
    public:                                                                   \
        Q_INVOKABLE explicit Name(QWidget *AParent = nullptr) : Base(AParent) \
        {                                                                     \
            setObjectName(QStringLiteral(#Name));                             \
            setWindowTitle(QStringLiteral(Caption));                          \
        }                                                                     \
    };

TEST_PAGE(TPageA, TTestPage, "Страница A")
TEST_PAGE(TPageB, TTestPage, "Страница B")
TEST_PAGE(TPageC, TTestPage, "Страница C")
TEST_PAGE(TPageB2, TPageB, "Страница B2") // derived from B, registered after it
TEST_PAGE(TPageUnregistered, TTestPage, "Нет в списке")

class TNavigation : public TPageTest
{
protected:
    void SetUp() override
    {
        TPageTest::SetUp();
        Script = TPageScript();
        OpenWindow({&TPageA::staticMetaObject, &TPageB::staticMetaObject, &TPageC::staticMetaObject,
                    &TPageB2::staticMetaObject});
    }

    // The next page that a page's Next names.
    static void Leads(const char *AFrom, TParamPageClass ATo)
    {
        Script.Next[QLatin1String(AFrom)] = [ATo] { Controller().NextPageClass = ATo; };
    }
    QString TopText() const { return Control<QLabel>("lblCaption")->text(); }
    TParamPage *PageAt(int I) const { return Window->Page(I); }
};

TEST_F(TNavigation, ForwardThenBackWalksTheChainInReverse)
{
    Leads("TPageA", &TPageB::staticMetaObject);
    Leads("TPageB", &TPageC::staticMetaObject);
    Click("btnNext");
    Click("btnNext");
    EXPECT_EQ(Shown(), "TPageC");
    EXPECT_EQ(PageAt(2)->PrevPage, PageAt(1));
    EXPECT_EQ(PageAt(1)->PrevPage, PageAt(0));

    Click("btnPrev");
    EXPECT_EQ(Shown(), "TPageB");
    EXPECT_EQ(Controller().CurrentPage, PageAt(1));
    // The back step keeps the class named by the last forward step.
    EXPECT_EQ(Controller().NextPageClass, &TPageC::staticMetaObject);
    Click("btnPrev");
    EXPECT_EQ(Shown(), "TPageA");
    EXPECT_EQ(Script.Events, QStringList({"prev TPageC", "prev TPageB"}));
    EXPECT_TRUE(Dialogs.Messages().isEmpty());
}

TEST_F(TNavigation, RefusedNextChangesNothing)
{
    Leads("TPageA", &TPageB::staticMetaObject);
    Click("btnNext");
    Script.Next[QStringLiteral("TPageB")] = [] {
        Controller().NextPageClass = &TPageC::staticMetaObject;
        throw Exception(QStringLiteral("Введите ИНН"));
    };
    const int ShownBefore = Script.Shown["TPageC"];
    Click("btnNext");

    EXPECT_EQ(Shown(), "TPageB");
    EXPECT_EQ(Controller().CurrentPage, PageAt(1));
    EXPECT_EQ(Controller().NextPageClass, &TPageB::staticMetaObject);
    EXPECT_EQ(PageAt(1)->PrevPage, PageAt(0));
    EXPECT_EQ(PageAt(2)->PrevPage, nullptr);
    EXPECT_EQ(Script.Shown["TPageC"], ShownBefore);
    ASSERT_EQ(Dialogs.Messages().size(), 1);
    EXPECT_EQ(Dialogs.Messages()[0].Kind, TMessageKind::Error);
    EXPECT_EQ(Dialogs.Messages()[0].Text, "Введите ИНН.");
    EXPECT_EQ(Dialogs.Messages()[0].Title, ApplicationTitle());
}

TEST_F(TNavigation, FailingShowHandlerStillSwitchesThePage)
{
    Leads("TPageA", &TPageB::staticMetaObject);
    Script.FailingShow = QStringLiteral("TPageB");
    Click("btnNext");
    EXPECT_EQ(Shown(), "TPageB");
    EXPECT_EQ(TopText(), "Страница B");
    EXPECT_FALSE(PageAt(0)->isVisible());
    EXPECT_EQ(Dialogs.Errors(), QStringList({"Ошибка -1, Нет связи."}));
    Click("btnPrev");
    EXPECT_EQ(Shown(), "TPageA");
}

TEST_F(TNavigation, NextNamingNoPageStaysAndKeepsTheBackLink)
{
    Leads("TPageA", &TPageB::staticMetaObject);
    Click("btnNext");
    Script.Next[QStringLiteral("TPageB")] = [] {};
    const int ShowsOfB = Script.Shown["TPageB"];
    Click("btnNext");
    EXPECT_EQ(Shown(), "TPageB");
    EXPECT_EQ(PageAt(1)->PrevPage, PageAt(0));
    EXPECT_EQ(Script.Shown["TPageB"], ShowsOfB); // not shown anew
    Click("btnPrev");
    EXPECT_EQ(Shown(), "TPageA");
}

TEST_F(TNavigation, ClassLookUpTakesTheFirstMatchingPage)
{
    struct TCase
    {
        TParamPageClass Named;
        const char *Expected;
    };
    const TCase Cases[] = {
        {&TPageB::staticMetaObject, "TPageB"}, // B itself, not its descendant B2 after it
        {&TPageB2::staticMetaObject, "TPageB2"},
        {&TTestPage::staticMetaObject, "TPageA"},         // a base class: the first page derived from it
        {&TPageUnregistered::staticMetaObject, "TPageA"}, // none: the first page
    };
    for (const TCase &Case : Cases) {
        Script.Next[QStringLiteral("TPageC")] = [] { Controller().NextPageClass = &TPageA::staticMetaObject; };
        Leads("TPageA", &TPageC::staticMetaObject);
        Click("btnNext");
        ASSERT_EQ(Shown(), "TPageC");
        Script.Next[QStringLiteral("TPageC")] = [Named = Case.Named] { Controller().NextPageClass = Named; };
        Click("btnNext");
        EXPECT_EQ(Shown(), QLatin1String(Case.Expected)) << Case.Named->className();
        Click("btnHome");
    }
}

TEST_F(TNavigation, TopStripAndBackButtonFollowThePage)
{
    EXPECT_EQ(TopText(), "Страница A");
    EXPECT_FALSE(Enabled("btnPrev"));
    Leads("TPageA", &TPageB::staticMetaObject);
    Leads("TPageB", &TPageC::staticMetaObject);
    Click("btnNext");
    EXPECT_EQ(TopText(), "Страница B");
    EXPECT_TRUE(Enabled("btnPrev"));
    Click("btnNext");
    EXPECT_EQ(TopText(), "Страница C");
    EXPECT_TRUE(Enabled("btnPrev"));
    Click("btnPrev");
    EXPECT_EQ(TopText(), "Страница B");
    Click("btnHome");
    EXPECT_EQ(TopText(), "Страница A");
    EXPECT_FALSE(Enabled("btnPrev"));
}

TEST_F(TNavigation, ButtonsDisabledByAShowHandlerStayDisabled)
{
    Script.Next[QStringLiteral("TPageA")] = [] { Controller().NextPageClass = &TPageB::staticMetaObject; };
    Window->EnableNext(false);
    Controller().Next(); // ignored while the button is disabled
    EXPECT_EQ(Shown(), "TPageA");
    Window->EnableNext(true);
    Controller().Next();
    EXPECT_EQ(Shown(), "TPageB");
    Controller().EnablePrev(false);
    Controller().Prev();
    EXPECT_EQ(Shown(), "TPageB");
}

TEST_F(TNavigation, HomeOnTheFirstPageReenablesButtonsWithoutShowingItAgain)
{
    EXPECT_EQ(Script.Shown["TPageA"], 1);
    Controller().EnableNext(false);
    Controller().EnableSettings(false);
    Controller().EnableHome(false);
    Window->Home(); // what the home button does, without the button (it is disabled)
    EXPECT_TRUE(Enabled("btnNext"));
    EXPECT_TRUE(Enabled("btnHome"));
    EXPECT_TRUE(Enabled("btnMenu"));
    EXPECT_FALSE(Enabled("btnPrev"));
    Click("btnHome");
    EXPECT_EQ(Script.Shown["TPageA"], 1);
    EXPECT_EQ(Script.Events, QStringList({"home TPageA"}));
}

TEST_F(TNavigation, HomeMakesTheFirstPageCurrentAlsoWhenItsShowHandlerFails)
{
    Leads("TPageA", &TPageC::staticMetaObject);
    Click("btnNext");
    Script.FailingShow = QStringLiteral("TPageA");
    Click("btnHome");
    EXPECT_EQ(Shown(), "TPageA");
    EXPECT_EQ(Controller().CurrentPage, PageAt(0));
    EXPECT_EQ(Dialogs.Errors(), QStringList({"Ошибка -1, Нет связи."}));
    // "Далее >" now runs the first page's step, not that of the page left.
    Leads("TPageA", &TPageB::staticMetaObject);
    Click("btnNext");
    EXPECT_EQ(Shown(), "TPageB");
    EXPECT_EQ(PageAt(1)->PrevPage, PageAt(0));
}

TEST(MainWindowWithoutPages, NavigationDoesNothing)
{
    TScriptedDialogs Dialogs;
    ResetController();
    TfmMain Window({});
    Window.show();
    Window.EnablePrev(true);
    Window.Prev();
    Window.Next();
    for (const char *Name : {"btnHome", "btnNext"})
        QTest::mouseClick(Window.findChild<QAbstractButton *>(QLatin1String(Name)), Qt::LeftButton);
    EXPECT_EQ(Window.PageIndex(), -1);
    EXPECT_EQ(Controller().CurrentPage, nullptr);
    EXPECT_TRUE(Dialogs.Messages().isEmpty());
}

TEST_F(TNavigation, HomeKeepsTheControllerState)
{
    Script.Next[QStringLiteral("TPageA")] = [] {
        Controller().NextPageClass = &TPageC::staticMetaObject;
        Controller().RegParams.INN = QStringLiteral("7707083893");
        Controller().KKTName = QStringLiteral("Касса");
    };
    Click("btnNext");
    Click("btnHome");
    EXPECT_EQ(Shown(), "TPageA");
    EXPECT_EQ(Controller().CurrentPage, PageAt(0));
    EXPECT_EQ(Controller().RegParams.INN, "7707083893");
    EXPECT_EQ(Controller().KKTName, "Касса");
    EXPECT_EQ(Controller().NextPageClass, &TPageC::staticMetaObject);
    EXPECT_EQ(PageAt(2)->PrevPage, PageAt(0));
}

TEST_F(TNavigation, EnterPressesNextUnlessAButtonHasFocus)
{
    Leads("TPageA", &TPageB::staticMetaObject);
    QTest::keyClick(Window.get(), Qt::Key_Return);
    EXPECT_EQ(Shown(), "TPageB");
    auto *Prev = Window->findChild<QPushButton *>(QStringLiteral("btnPrev"));
    Prev->setFocus();
    QTest::keyClick(Prev, Qt::Key_Return);
    EXPECT_EQ(Shown(), "TPageA");
}

TEST_F(TNavigation, ClosingCallsEveryCloseEventBeforeAnyPageIsDestroyed)
{
    Window->close();
    Window.reset();
    EXPECT_EQ(Script.Events, QStringList({"close TPageA", "close TPageB", "close TPageC", "close TPageB2",
                                          "destroy TPageA", "destroy TPageB", "destroy TPageC", "destroy TPageB2"}));
}

TEST(ErrorBox, FullStopRuleAndTitle)
{
    const std::pair<QString, QString> Cases[] = {
        {QStringLiteral("Нет связи!"), QStringLiteral("Нет связи!")},
        {QStringLiteral("Нет связи."), QStringLiteral("Нет связи.")},
        {QStringLiteral("Нет связи"), QStringLiteral("Нет связи.")},
        {QStringLiteral("Error"), QStringLiteral("Error.")},
        {QStringLiteral("Ошибка 93"), QStringLiteral("Ошибка 93.")},
        {QStringLiteral("Скобка)"), QStringLiteral("Скобка)")}, // ")" is below "."
        {QString(), QString()},
    };
    TScriptedDialogs Dialogs;
    for (const auto &[Message, Expected] : Cases) {
        EXPECT_EQ(ErrorBoxText(Message), Expected);
        ShowException(Exception(Message));
    }
    ASSERT_EQ(Dialogs.Messages().size(), int(std::size(Cases)));
    EXPECT_EQ(Dialogs.Messages()[2].Text, "Нет связи.");
    EXPECT_EQ(Dialogs.Messages()[2].Title, "test_core");
}

namespace {
// An object whose event handler raises what it is given, as a page's button handler may.
class TRaisingObject : public QObject
{
public:
    std::function<void()> Raise;
    bool event(QEvent *) override
    {
        Raise();
        return true;
    }
};
} // namespace

TEST(ErrorBox, TheApplicationShowsWhatAHandlerRaisesExceptAnAbort)
{
    TScriptedDialogs Dialogs;
    TRaisingObject Object;
    QEvent Event(QEvent::User);
    Object.Raise = [] { throw EAbort(QStringLiteral("Операция отменена")); };
    QCoreApplication::sendEvent(&Object, &Event);
    EXPECT_TRUE(Dialogs.Messages().isEmpty());
    Object.Raise = [] { throw Exception(QStringLiteral("Нет связи")); };
    QCoreApplication::sendEvent(&Object, &Event);
    EXPECT_EQ(Dialogs.Errors(), QStringList({"Нет связи."}));
}

TEST(ErrorBox, NestedExceptionShowsTheInnermostMessage)
{
    TScriptedDialogs Dialogs;
    try {
        try {
            throw Exception(QStringLiteral("Нет ответа от ККТ"));
        } catch (...) {
            std::throw_with_nested(Exception(QStringLiteral("Ошибка чтения")));
        }
    } catch (const std::exception &E) {
        ShowException(E);
    }
    EXPECT_EQ(Dialogs.Errors(), QStringList({"Нет ответа от ККТ."}));
}

#include "NavigationTest.moc"
