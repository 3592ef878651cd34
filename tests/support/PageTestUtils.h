#pragma once
// Helpers of the page tests: a fresh virtual register and controller, the real main window,
// its buttons, controls found by name, waits with a time limit and screenshots.

#include "support/Wait.h"

#include "core/fmuMain.h"
#include "emulator/VirtualBench.h"

#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

class QPushButton;
class QToolButton;

// The default bench of the virtual register as a test starts with it (scaled time, no faults,
// empty log), the virtual register installed as the driver with its settings dialog, as the
// program installs them, no driver object yet and the controller in its zero state.
void FreshBench(double ATimeScale = 0.001);
// What FreshBench does last: a test program that runs the wizard through another driver layer
// installs its driver factory here. None by default.
void SetFreshBenchHook(std::function<void()> AHook);

// The real main window with every page of the wizard, shown offscreen at its designed size;
// the first page is displayed.
std::unique_ptr<TfmMain> MakeMainWindow();

// What the finders raise for a control or page that is not there: the test fails and ends
// (GoogleTest reports the exception) instead of crashing on a null pointer.
class TMissingControl : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Fails the test with AWhat and ends it by TMissingControl; the failure is recorded also when
// the exception is caught on its way (an event handler's error box).
[[noreturn]] void FailMissing(const std::string &AWhat);

// A control of AWindow by object name; the test fails when there is none.
template <class T> T *FindControl(QWidget &AWindow, const char *AName)
{
    T *Control = AWindow.findChild<T *>(QLatin1String(AName));
    if (!Control)
        FailMissing(std::string("no control ") + AName + " in " + AWindow.objectName().toStdString());
    return Control;
}

QPushButton *NextButton(TfmMain &AWindow);
QPushButton *PrevButton(TfmMain &AWindow);
QToolButton *HomeButton(TfmMain &AWindow);
QToolButton *SettingsButton(TfmMain &AWindow);

// Presses a button with the mouse, as the user does (a disabled button does nothing).
void Click(QWidget *AButton);
void ClickNext(TfmMain &AWindow);
void ClickPrev(TfmMain &AWindow);

// The main window's page of class T.
template <class T> T *PageOf(TfmMain &AWindow)
{
    T *Page = qobject_cast<T *>(AWindow.PageOfClass(&T::staticMetaObject));
    if (!Page)
        FailMissing(std::string("no page ") + T::staticMetaObject.className());
    return Page;
}

// The page the main window displays.
TParamPage *ShownPage(TfmMain &AWindow);
// Whether the displayed page is of class AClass.
bool IsShown(TfmMain &AWindow, TParamPageClass AClass);

// From the first page over TCP to the work-type page, checking the connection at the address
// and port the driver holds (the bench's TCP register); true when the work-type page is shown.
bool WalkToWorkType(TfmMain &AWindow);

// Grabs AWidget into /tmp/shots/<AName>.png; the path, or empty when it could not be saved.
QString SaveShot(QWidget &AWidget, const QString &AName);

// What a widget showed each time it was painted (a label's text, empty for other widgets),
// with the application's cursor at that moment (Qt::ArrowCursor when none was set): paints
// made while the window's thread waits.
class TPaintLog : public QObject
{
public:
    explicit TPaintLog(QWidget *AWidget);
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;
    // Whether a paint showed AText under ACursor.
    bool Showed(const QString &AText, Qt::CursorShape ACursor) const;

private:
    QList<std::pair<QString, Qt::CursorShape>> FPaints;
};

// The fault that makes the call of a log entry fail with ACode and ADescription: the same
// method, and for a table, model parameter or tag call the same table and field, parameter or
// tag.
TVirtualFault FaultAt(const TVirtualLogEntry &AEntry, int ACode, const QString &ADescription);

// A person at a real modal window (a message box, a dialog): AAction runs once when one is on
// display, while the code that opened it waits in it; AAction closes it. A window still up after
// 20 s is closed, so that nothing waits for a person.
class TPersonAtModal
{
public:
    explicit TPersonAtModal(std::function<void(QWidget *)> AAction);
    bool Seen() const { return FSeen; }

private:
    QTimer FPoll;
    QTimer FGuard;
    bool FSeen = false;
};
