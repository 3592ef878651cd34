#include "support/PageTest.h"

#include "support/ErrorOf.h"

#include "controller/untController.h"
#include "pages/PageList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

TLauncherPage::TLauncherPage(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmLauncher"));
    setWindowTitle(QStringLiteral("Начало теста"));
}

void TLauncherPage::Next()
{
    Controller().NextPageClass = Target;
}

void TPageTest::SetUp()
{
    FreshBench();
}

void TPageTest::TearDown()
{
    CloseWindow();
}

void TPageTest::OpenWindow(bool AWithLauncher)
{
    QList<TParamPageClass> Pages = WizardPageClasses();
    if (AWithLauncher)
        Pages.append(&TLauncherPage::staticMetaObject);
    OpenWindow(Pages);
}

void TPageTest::OpenWindow(const QList<TParamPageClass> &APages)
{
    CloseWindow();
    Window = std::make_unique<TfmMain>(APages);
    Window->show();
    QCoreApplication::processEvents();
}

void TPageTest::CloseWindow()
{
    if (Window)
        Window->close();
    Window.reset();
}

TfmVirtualBench *TPageTest::OpenBenchWindow()
{
    if (!Window)
        FailMissing("no window");
    TfmVirtualBench *Opened = OpenVirtualBenchWindow(Window.get());
    QCoreApplication::processEvents();
    return Opened;
}

TfmVirtualBench *TPageTest::Bench() const
{
    if (!VirtualBenchWindow())
        FailMissing("no bench window");
    return VirtualBenchWindow();
}

QString TPageTest::BenchState(const QString &ARegisterId) const
{
    return BenchControl<QLabel>(QStringLiteral("lblState_") + ARegisterId)->text();
}

QString TPageTest::RestartInBenchWindow(const QString &ARegisterId)
{
    // The window reads the bench a few times a second: what it shows once it has caught up.
    EXPECT_TRUE(WaitFor([&] {
        return BenchState(ARegisterId) == VirtualRegisterStatusText(VirtualBench().RegisterStatus(ARegisterId));
    }));
    const QString Before = BenchState(ARegisterId);
    auto *Restart = BenchControl<QPushButton>(QStringLiteral("btnRestart_") + ARegisterId);
    EXPECT_TRUE(Restart->isVisible() && Restart->isEnabled()) << ARegisterId.toStdString();
    ::Click(Restart);
    // Said at once (unless the short restart of the test's time scale is already over).
    const QString Pressed = BenchState(ARegisterId);
    if (VirtualBench().IsRestarting(ARegisterId)) {
        EXPECT_EQ(Pressed, QStringLiteral("перезагружается..."));
    }
    EXPECT_TRUE(WaitFor([&] { return BenchState(ARegisterId) == QStringLiteral("работает"); }))
        << BenchState(ARegisterId).toStdString();
    return Before;
}

TParamPage *TPageTest::ShownPage() const
{
    if (!Window)
        FailMissing("no window");
    TParamPage *Page = ::ShownPage(*Window);
    if (!Page)
        FailMissing("no page on display");
    return Page;
}

QString TPageTest::Shown() const
{
    return QLatin1String(ShownPage()->metaObject()->className());
}

bool TPageTest::Enabled(const char *AButton) const
{
    return Control<QAbstractButton>(AButton)->isEnabled();
}

void TPageTest::Click(QWidget *AButton)
{
    ::Click(AButton);
}

void TPageTest::Click(const char *AButton)
{
    PressButton(Control<QAbstractButton>(AButton), AButton);
}

void TPageTest::Click(QWidget *APage, const char *AButton)
{
    PressButton(Control<QAbstractButton>(APage, AButton), AButton);
}

void TPageTest::PressButton(QAbstractButton *AButton, const char *AName)
{
    ASSERT_TRUE(AButton->isVisible() && AButton->isEnabled()) << AName << " on " << Shown().toStdString();
    ::Click(AButton);
}

void TPageTest::ClickNext()
{
    ::ClickNext(*Window);
}

void TPageTest::ClickPrev()
{
    ::ClickPrev(*Window);
}

void TPageTest::PressEnter()
{
    QWidget *Focus = QApplication::focusWidget();
    QTest::keyClick(Focus ? Focus : Window.get(), Qt::Key_Return);
}

void TPageTest::Type(const char *AEdit, const QString &AText)
{
    Type(Control<QLineEdit>(AEdit), AText);
}

void TPageTest::Type(QLineEdit *AEdit, const QString &AText)
{
    AEdit->setFocus();
    AEdit->selectAll();
    AEdit->del();
    // The key simulation has keys for ASCII only; any other letter arrives as the text of an
    // unnamed key, as a keyboard layout sends it.
    for (const QChar C : AText) {
        if (C.unicode() < 128)
            QTest::keyClick(AEdit, char(C.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, AEdit, Qt::Key_unknown, QString(C), Qt::NoModifier);
    }
}

void TPageTest::Choose(const char *AList, int ARow)
{
    Control<QListWidget>(AList)->setCurrentRow(ARow);
}

QStringList TPageTest::TakeErrors()
{
    QStringList Errors = Dialogs.Errors();
    Dialogs.Clear();
    return Errors;
}

void TPageTest::ShowByForwardStep(TParamPageClass AClass)
{
    Controller().CurrentPage = Page<TLauncherPage>();
    TLauncherPage::Target = &TLauncherPage::staticMetaObject;
    ClickNext();
    TLauncherPage::Target = AClass;
    ClickNext();
}

QString TPageTest::NextError(TParamPage *APage)
{
    Controller().NextPageClass = nullptr;
    return ErrorOf([APage] { APage->Next(); });
}
