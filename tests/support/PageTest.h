#pragma once
// The base of the page and route tests: a fresh virtual-register bench and controller, the real
// main window driven through its real buttons, the scripted dialogs, and the controls found by
// name. A control that is not there fails the test instead of crashing it.

#include "support/PageTestUtils.h"

#include "core/Dialogs.h"
#include "core/ParamPage.h"
#include "core/fmuMain.h"
#include "emulatorui/VirtualBenchWindow.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class QAbstractButton;
class QLineEdit;

// A page of the tests' own, registered after the wizard's pages by OpenWindow(true): its Next
// leads to the page TPageTest::Show names, so that the main window shows that page by its real
// forward step (show handler, button states, error box).
class TLauncherPage : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLauncherPage(QWidget *AParent = nullptr);
    void Next() override;
    static inline TParamPageClass Target = nullptr;
};

// Its members are public: the tables of cases in the route tests act on the fixture.
class TPageTest : public testing::Test
{
public:
    // A fresh bench (FreshBench); the window opens when the test has set the bench up.
    void SetUp() override;
    void TearDown() override;

    // A fresh main window with every page of the wizard, and with the launcher page when
    // AWithLauncher, or with the pages APages; it shows its first page.
    void OpenWindow(bool AWithLauncher = false);
    void OpenWindow(const QList<TParamPageClass> &APages);
    void CloseWindow();
    // The bench window beside the main window, as the program opens it on the virtual register.
    TfmVirtualBench *OpenBenchWindow();
    // A control of the bench window by name (the window must be open).
    template <class T> T *BenchControl(const QString &AName) const
    {
        return FindControl<T>(*Bench(), AName.toLatin1().constData());
    }
    TfmVirtualBench *Bench() const;
    // The state line of the register in the bench window.
    QString BenchState(const QString &ARegisterId) const;
    // Presses the register's "Перезагрузить" in the bench window and waits until its state line
    // says it works again, as a person watches it; the state line before the press.
    QString RestartInBenchWindow(const QString &ARegisterId);

    // The page on display, and its class name.
    TParamPage *ShownPage() const;
    QString Shown() const;
    // The window's page of class T.
    template <class T> T *Page() const { return PageOf<T>(*Window); }
    // A control by name: on the page on display, else anywhere in the window (the buttons
    // below the pages); or on APage.
    template <class T> T *Control(const char *AName) const
    {
        if (T *Found = ShownPage()->findChild<T *>(QLatin1String(AName)))
            return Found;
        return FindControl<T>(*Window, AName);
    }
    template <class T> T *Control(QWidget *APage, const char *AName) const { return FindControl<T>(*APage, AName); }
    bool Enabled(const char *AButton) const;

    // Presses a button with the mouse (a disabled one does nothing).
    void Click(QWidget *AButton);
    // Presses the button of that name, which must be visible and enabled: on the page on
    // display or below the pages, or on APage.
    void Click(const char *AButton);
    void Click(QWidget *APage, const char *AButton);
    // "Далее >" and "< Назад" with the mouse, whatever their state.
    void ClickNext();
    void ClickPrev();
    // Enter on the widget with the focus, as a person goes on with the keyboard.
    void PressEnter();
    // Replaces the text of the edit by AText typed key by key.
    void Type(const char *AEdit, const QString &AText);
    void Type(QLineEdit *AEdit, const QString &AText);
    // Makes ARow the current row of the list.
    void Choose(const char *AList, int ARow);
    // The errors shown so far, then forgotten.
    QStringList TakeErrors();

    // Shows the page of class T by the forward step from the launcher page (OpenWindow(true)).
    template <class T> T *Show()
    {
        ShowByForwardStep(&T::staticMetaObject);
        return Page<T>();
    }
    void ShowByForwardStep(TParamPageClass AClass);
    // The page's Next as the forward step calls it: the refusal text, or empty.
    static QString NextError(TParamPage *APage);

    TScriptedDialogs Dialogs;
    std::unique_ptr<TfmMain> Window;

private:
    void PressButton(QAbstractButton *AButton, const char *AName);
};
