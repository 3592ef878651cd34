#include "support/PageTestUtils.h"

#include "controller/untController.h"
#include "device/untDriver.h"
#include "emulator/VirtualRegister.h"
#include "emulatorui/VirtualPropertiesDialog.h"
#include "pages/PageList.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

namespace {
std::function<void()> &FreshBenchHook()
{
    static std::function<void()> Hook;
    return Hook;
}
} // namespace

void SetFreshBenchHook(std::function<void()> AHook)
{
    FreshBenchHook() = std::move(AHook);
}

void FreshBench(double ATimeScale)
{
    FreeDriver();
    VirtualBench().ResetForTest(ATimeScale);
    InstallVirtualRegister();
    InstallVirtualPropertiesDialog();
    ResetController();
    if (FreshBenchHook())
        FreshBenchHook()();
}

std::unique_ptr<TfmMain> MakeMainWindow()
{
    auto Window = std::make_unique<TfmMain>(WizardPageClasses());
    Window->show();
    QCoreApplication::processEvents();
    return Window;
}

QPushButton *NextButton(TfmMain &AWindow)
{
    return FindControl<QPushButton>(AWindow, "btnNext");
}

QPushButton *PrevButton(TfmMain &AWindow)
{
    return FindControl<QPushButton>(AWindow, "btnPrev");
}

QToolButton *HomeButton(TfmMain &AWindow)
{
    return FindControl<QToolButton>(AWindow, "btnHome");
}

QToolButton *SettingsButton(TfmMain &AWindow)
{
    return FindControl<QToolButton>(AWindow, "btnMenu");
}

void Click(QWidget *AButton)
{
    ASSERT_NE(AButton, nullptr);
    QTest::mouseClick(AButton, Qt::LeftButton);
}

void ClickNext(TfmMain &AWindow)
{
    Click(NextButton(AWindow));
}

void ClickPrev(TfmMain &AWindow)
{
    Click(PrevButton(AWindow));
}

TParamPage *ShownPage(TfmMain &AWindow)
{
    const int Index = AWindow.PageIndex();
    return Index >= 0 && Index < AWindow.Pages()->Count() ? AWindow.Page(Index) : nullptr;
}

bool IsShown(TfmMain &AWindow, TParamPageClass AClass)
{
    TParamPage *Page = ShownPage(AWindow);
    return Page && Page->metaObject() == AClass && Page->isVisible();
}

bool WalkToWorkType(TfmMain &AWindow)
{
    ClickNext(AWindow);
    TParamPage *PortType = ShownPage(AWindow);
    if (!PortType || PortType->objectName() != QLatin1String("fmSelectPortType"))
        return false;
    if (auto *List = FindControl<QListWidget>(*PortType, "listBox"))
        List->setCurrentRow(1);
    ClickNext(AWindow);
    TParamPage *TCP = ShownPage(AWindow);
    if (!TCP || TCP->objectName() != QLatin1String("fmTCPParams"))
        return false;
    Click(FindControl<QPushButton>(*TCP, "btnCheckConnection"));
    ClickNext(AWindow);
    TParamPage *WorkType = ShownPage(AWindow);
    return WorkType && WorkType->objectName() == QLatin1String("fmSelectWorkType");
}

void FailMissing(const std::string &AWhat)
{
    ADD_FAILURE() << AWhat;
    throw TMissingControl(AWhat);
}

QString SaveShot(QWidget &AWidget, const QString &AName)
{
    const QString Dir = QStringLiteral("/tmp/shots");
    if (!QDir().mkpath(Dir))
        return QString();
    const QString Path = Dir + QLatin1Char('/') + AName + QStringLiteral(".png");
    QCoreApplication::processEvents();
    return AWidget.grab().save(Path) ? Path : QString();
}

TPaintLog::TPaintLog(QWidget *AWidget) : QObject(AWidget)
{
    AWidget->installEventFilter(this);
}

bool TPaintLog::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AEvent->type() == QEvent::Paint) {
        const QCursor *Cursor = QGuiApplication::overrideCursor();
        auto *Label = qobject_cast<QLabel *>(AObject);
        FPaints.append({Label ? Label->text() : QString(), Cursor ? Cursor->shape() : Qt::ArrowCursor});
    }
    return false;
}

bool TPaintLog::Showed(const QString &AText, Qt::CursorShape ACursor) const
{
    return FPaints.contains(std::pair(AText, ACursor));
}

TVirtualFault FaultAt(const TVirtualLogEntry &AEntry, int ACode, const QString &ADescription)
{
    TVirtualFault Fault;
    Fault.Method = AEntry.Method;
    Fault.RegisterId = AEntry.RegisterId;
    Fault.Code = ACode;
    Fault.Description = ADescription;
    const auto Number = [&](const char *AKey) {
        const QRegularExpressionMatch M =
            QRegularExpression(QLatin1String("(?:^| )") + QLatin1String(AKey) + QStringLiteral("=(\\d+)"))
                .match(AEntry.Args);
        return M.hasMatch() ? M.captured(1).toInt() : -1;
    };
    Fault.Table = Number("T");
    Fault.Field = Number("F");
    Fault.Param = AEntry.Method == QLatin1String("FNSendTag") ? Number("Tag") : Number("N");
    return Fault;
}

TPersonAtModal::TPersonAtModal(std::function<void(QWidget *)> AAction)
{
    FPoll.setInterval(10);
    QObject::connect(&FPoll, &QTimer::timeout, [this, AAction] {
        QWidget *Modal = QApplication::activeModalWidget();
        if (!Modal || FSeen)
            return;
        FSeen = true;
        FPoll.stop();
        AAction(Modal);
    });
    FPoll.start();
    FGuard.setSingleShot(true);
    FGuard.setInterval(20000);
    QObject::connect(&FGuard, &QTimer::timeout, [] {
        if (QWidget *Modal = QApplication::activeModalWidget())
            Modal->close();
    });
    FGuard.start();
}
