#include "core/fmuMain.h"

#include "base/Exceptions.h"
#include "core/Application.h"
#include "core/Dialogs.h"
#include "core/Version.h"
#include "device/SessionLog.h"
#include "device/untDriver.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace {
constexpr int TopHeight = 41;
constexpr int BottomHeight = 66;
constexpr int ButtonsWidth = 297;
constexpr int ButtonsHeight = 51;

QFrame *Bevel(QWidget *AParent, const char *AName)
{
    auto *Line = new QFrame(AParent);
    Line->setObjectName(QLatin1String(AName));
    Line->setFrameShape(QFrame::HLine);
    Line->setFrameShadow(QFrame::Sunken);
    return Line;
}

// A PNG of the resources read by Qt's own PNG reader: an icon from a file name would have Qt
// load every image format plugin to ask which one reads it, before the window can show.
QIcon PngIcon(const QString &APath)
{
    QImageReader Reader(APath, "png");
    Reader.setAutoDetectImageFormat(false);
    return QIcon(QPixmap::fromImage(Reader.read()));
}
} // namespace

static void InitResources()
{
    Q_INIT_RESOURCE(core);
}

QString TfmMain::BaseCaption()
{
    return QStringLiteral("КАЛИНДОР: Мастер фискализации v") + GetAppVersion();
}

TfmMain::TfmMain(QList<TParamPageClass> APageClasses, QWidget *AParent)
    : QWidget(AParent), FPageClasses(std::move(APageClasses))
{
    InitResources();
    setObjectName(QStringLiteral("fmMain"));

    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setAutoFillBackground(true);
    QPalette TopPalette = pnlTop->palette();
    TopPalette.setColor(QPalette::Window, Qt::white);
    pnlTop->setPalette(TopPalette);
    lblCaption = new QLabel(pnlTop);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    QFont CaptionFont(QStringLiteral("Arial"));
    CaptionFont.setPixelSize(15);
    CaptionFont.setBold(true);
    SetFormFont(lblCaption, CaptionFont);
    lblCaption->setAlignment(Qt::AlignCenter);
    bvl2 = Bevel(pnlTop, "bvl2");

    pnlSite = new QWidget(this);
    pnlSite->setObjectName(QStringLiteral("pnlSite"));

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    bvl1 = Bevel(pnlBottom, "bvl1");

    btnHome = new QToolButton(pnlBottom);
    btnHome->setObjectName(QStringLiteral("btnHome"));
    btnHome->setToolTip(QStringLiteral("Вернуться в начало"));
    // An icon alone: a screen reader names the button by its tool tip.
    btnHome->setAccessibleName(btnHome->toolTip());
    btnHome->setIcon(PngIcon(QStringLiteral(":/core/images/home.png")));
    btnHome->setIconSize(QSize(24, 24));
    btnHome->setFixedSize(41, 34);

    pnlButtons = new QWidget(pnlBottom);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setFixedSize(ButtonsWidth, ButtonsHeight);
    btnPrev = new QPushButton(QStringLiteral("< Назад"), pnlButtons);
    btnPrev->setObjectName(QStringLiteral("btnPrev"));
    btnPrev->setGeometry(10, 9, 132, 33);
    btnNext = new QPushButton(QStringLiteral("Далее >"), pnlButtons);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setGeometry(155, 9, 132, 33);
    btnNext->setDefault(true);

    btnMenu = new QToolButton(pnlBottom);
    btnMenu->setObjectName(QStringLiteral("btnMenu"));
    btnMenu->setToolTip(QStringLiteral("Настройки драйвера"));
    btnMenu->setAccessibleName(btnMenu->toolTip());
    btnMenu->setIcon(PngIcon(QStringLiteral(":/core/images/settings.png")));
    btnMenu->setIconSize(QSize(24, 24));
    btnMenu->setFixedSize(41, 34);

    ConnectHandler(btnNext, &QPushButton::clicked, this, &TfmMain::btnNextClick);
    ConnectHandler(btnPrev, &QPushButton::clicked, this, &TfmMain::btnPrevClick);
    ConnectHandler(btnHome, &QToolButton::clicked, this, &TfmMain::btnHomeClick);
    ConnectHandler(btnMenu, &QToolButton::clicked, this, &TfmMain::btnMenuClick);

    FStartupStep = new QTimer(this);
    FStartupStep->setSingleShot(true);
    connect(FStartupStep, &QTimer::timeout, this, &TfmMain::RunStartupStep);

    FormCreate();
    SetDialogOwner(this);

    resize(FClientWidth, FClientHeight);
    setMinimumSize(FClientWidth, FClientHeight);
    if (QScreen *Screen = QGuiApplication::primaryScreen())
        move(Screen->availableGeometry().center() - rect().center());
}

TfmMain::~TfmMain()
{
    if (DialogOwner() == this)
        SetDialogOwner(nullptr);
    // Driver first, then the pages, while the window's widgets still exist.
    if (Driver)
        FreeDriver();
    delete FPages;
    FPages = nullptr;
    if (Controller().Host() == this) {
        Controller().SetHost(nullptr);
        Controller().CurrentPage = nullptr;
    }
}

void TfmMain::FormCreate()
{
    Controller().SetHost(this);
    // Beside the program (as described) or in the user's configuration folder, where a user
    // of the installed program can put it.
    Controller().Q9Mode = !FindConfigFile(QStringLiteral("Q9.ini")).isEmpty();
    QString Caption = BaseCaption();
    if (Controller().Q9Mode)
        Caption += QStringLiteral(" [Q9]");
    setWindowTitle(Caption);
    FPages = new TParamPages();
    FIndex = -1;
    CreatePages();
}

void TfmMain::CreatePages()
{
    // Only the first page is needed for the first frame; the window shows sooner without the
    // others, which follow at once (CreateRemainingPages).
    if (!FPageClasses.isEmpty())
        AddPage(FPageClasses.first());
    FPagesCreated = qMin<qsizetype>(FPageClasses.size(), 1);
    FAllPagesCreated = FPageClasses.size() <= 1;
    PutButtonsLastInTabOrder();
    Controller().CurrentPage = FPages->Count() > 0 ? FPages->Items(0) : nullptr;
}

void TfmMain::CreateRemainingPages()
{
    while (!FAllPagesCreated)
        CreateNextPage();
}

void TfmMain::CreateNextPage()
{
    if (FAllPagesCreated)
        return;
    const qsizetype Index = FPagesCreated++;
    FAllPagesCreated = FPagesCreated >= FPageClasses.size();
    AddPage(FPageClasses[Index]);
    PutButtonsLastInTabOrder();
    // A later page larger than the first one grows the window as at creation.
    if (FClientWidth > minimumWidth() || FClientHeight > minimumHeight()) {
        setMinimumSize(FClientWidth, FClientHeight);
        resize(size().expandedTo(QSize(FClientWidth, FClientHeight)));
    }
}

TParamPages *TfmMain::Pages() const
{
    const_cast<TfmMain *>(this)->CreateRemainingPages();
    return FPages;
}

void TfmMain::PutButtonsLastInTabOrder()
{
    // Tab runs through the page's controls, then "< Назад", "Далее >", the driver settings and
    // home, and on to the page again. The pages join the focus chain after the buttons, so the
    // buttons go after the last control that takes focus.
    const QList<QWidget *> Buttons = {btnPrev, btnNext, btnMenu, btnHome};
    QWidget *Last = previousInFocusChain();
    while (Last != this && (Last->focusPolicy() == Qt::NoFocus || Buttons.contains(Last)))
        Last = Last->previousInFocusChain();
    for (QWidget *Button : Buttons) {
        if (Last != this)
            QWidget::setTabOrder(Last, Button);
        Last = Button;
    }
}

void TfmMain::AddPage(TParamPageClass AClass)
{
    QObject *Object = AClass->newInstance();
    auto *Page = qobject_cast<TParamPage *>(Object);
    if (!Page) {
        delete Object;
        throw Exception(QStringLiteral("Не удается создать страницу ") + QLatin1String(AClass->className()));
    }
    Page->SetOwner(FPages);
    Page->setWindowFlags(Qt::Widget);
    Page->setParent(pnlSite);
    Page->hide();

    // The window grows to fit the largest page.
    const QSize Need = Page->size().expandedTo(Page->minimumSizeHint());
    const int SiteWidth = FClientWidth;
    const int SiteHeight = FClientHeight - TopHeight - BottomHeight;
    if (Need.width() > SiteWidth)
        FClientWidth += Need.width() - SiteWidth;
    if (Need.height() > SiteHeight)
        FClientHeight += Need.height() - SiteHeight;
}

TParamPage *TfmMain::CurrentPage() const
{
    if (Controller().CurrentPage)
        return Controller().CurrentPage;
    return FIndex >= 0 && FIndex < FPages->Count() ? FPages->Items(FIndex) : nullptr;
}

int TfmMain::IndexOfClass(TParamPageClass AClass) const
{
    if (!AClass)
        return -1;
    // A step taken before the remaining pages were built finds its page all the same.
    TParamPages *All = Pages();
    for (int I = 0; I < All->Count(); ++I)
        if (All->Items(I)->metaObject()->inherits(AClass))
            return I;
    return -1;
}

TParamPage *TfmMain::PageOfClass(TParamPageClass AClass) const
{
    const int I = IndexOfClass(AClass);
    return I >= 0 ? FPages->Items(I) : nullptr;
}

int TfmMain::NextPageIndex() const
{
    return qMax(0, IndexOfClass(Controller().NextPageClass));
}

int TfmMain::PrevPageIndex() const
{
    TParamPage *Current = CurrentPage();
    if (!Current || !Current->PrevPage)
        return 0;
    return qMax(0, FPages->IndexOfPage(Current->PrevPage));
}

void TfmMain::ShowPage(int AIndex)
{
    SetButtonEnabled(btnNext, true);
    SetButtonEnabled(btnHome, true);
    SetButtonEnabled(btnMenu, true);
    SetButtonEnabled(btnPrev, AIndex != 0);
    if (AIndex < 0 || AIndex >= FPages->Count())
        return;
    if (AIndex == FIndex)
        return;
    // Whatever has the focus once the show handler has run, it put there.
    if (QWidget *Focused = QApplication::focusWidget(); Focused && isAncestorOf(Focused))
        Focused->clearFocus();
    TParamPage *Page = FPages->Items(AIndex);
    LogSession(QStringLiteral("[страница] ") + Page->Caption() + QStringLiteral(" (")
               + QLatin1String(Page->metaObject()->className()) + u')');
    FlushSessionLog();
    Page->setGeometry(pnlSite->rect());
    Page->show();
    Page->raise();
    // The page left goes, and the caption changes, before the show handler runs: a handler
    // that waits and paints meanwhile (a stopping search) shows the new page alone.
    lblCaption->setText(Page->Caption());
    if (FIndex >= 0 && FIndex < FPages->Count())
        FPages->Items(FIndex)->hide();
    // A show handler that fails (a driver error) still leaves its page displayed, with the
    // caption and the page index in step; its error is shown afterwards.
    std::exception_ptr ShowError;
    try {
        Page->FormShow();
    } catch (...) {
        ShowError = std::current_exception();
    }
    Page->setGeometry(pnlSite->rect());
    FIndex = AIndex;
    FocusPage(Page);
    if (ShowError)
        std::rethrow_exception(ShowError);
}

void TfmMain::FocusPage(TParamPage *APage)
{
    // Keyboard work starts where the show handler put it (a control of the page, or "Далее >"
    // after a check that succeeded at once); otherwise on the first control that takes focus,
    // else on "Далее >" (Enter goes on either way).
    QWidget *Focused = QApplication::focusWidget();
    if (Focused && (APage->isAncestorOf(Focused) || Focused == btnNext))
        return;
    for (QWidget *W = APage->nextInFocusChain(); W && W != APage; W = W->nextInFocusChain()) {
        if (APage->isAncestorOf(W) && W->isVisibleTo(APage) && W->isEnabled() && (W->focusPolicy() & Qt::TabFocus)) {
            W->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    btnNext->setFocus(Qt::OtherFocusReason);
}

void TfmMain::SetButtonEnabled(QWidget *AButton, bool AEnable)
{
    if (AButton->isEnabledTo(this) != AEnable)
        AButton->setEnabled(AEnable);
}

void TfmMain::EnableNext(bool AEnable)
{
    SetButtonEnabled(btnNext, AEnable);
}

void TfmMain::EnablePrev(bool AEnable)
{
    SetButtonEnabled(btnPrev, AEnable);
}

void TfmMain::EnableHome(bool AEnable)
{
    SetButtonEnabled(btnHome, AEnable);
}

void TfmMain::EnableSettings(bool AEnable)
{
    SetButtonEnabled(btnMenu, AEnable);
}

void TfmMain::FocusNext()
{
    if (btnNext->isEnabledTo(this))
        btnNext->setFocus(Qt::OtherFocusReason);
}

void TfmMain::Next()
{
    if (btnNext->isEnabledTo(this))
        btnNextClick();
}

void TfmMain::Prev()
{
    if (btnPrev->isEnabledTo(this))
        btnPrevClick();
}

void TfmMain::Home()
{
    ShowPage(0);
}

void TfmMain::btnNextClick()
{
    TParamPage *Remembered = CurrentPage();
    if (!Remembered)
        return;
    TController &C = Controller();
    // A step names its page by setting NextPageClass; a refused step leaves it as it was.
    const TParamPageClass Before = C.NextPageClass;
    C.NextPageClass = nullptr;
    try {
        Remembered->Next();
    } catch (...) {
        C.NextPageClass = Before;
        throw;
    }
    int Target;
    if (!C.NextPageClass) {
        C.NextPageClass = Before;
        Target = FPages->IndexOfPage(Remembered);
    } else {
        Target = NextPageIndex();
    }
    TParamPage *TargetPage = FPages->Items(Target);
    C.CurrentPage = TargetPage;
    if (TargetPage != Remembered)
        TargetPage->PrevPage = Remembered;
    ShowPage(Target);
}

void TfmMain::btnPrevClick()
{
    if (TParamPage *Current = CurrentPage())
        Current->Prev();
    if (FPages->Count() == 0)
        return;
    const int Target = PrevPageIndex();
    Controller().CurrentPage = FPages->Items(Target);
    ShowPage(Target);
}

void TfmMain::btnHomeClick()
{
    if (TParamPage *Current = CurrentPage())
        Current->Home();
    // The first page is the current one also when its show handler fails after the switch.
    auto MakeFirstCurrent = [this] { Controller().CurrentPage = FPages->Count() > 0 ? FPages->Items(0) : nullptr; };
    try {
        Home();
    } catch (...) {
        MakeFirstCurrent();
        throw;
    }
    MakeFirstCurrent();
}

void TfmMain::btnMenuClick()
{
    if (!Driver)
        throw Exception(QStringLiteral("Не установлен драйвер ФР"));
    Driver->Disconnect();
    // A dialog the driver cannot show says why, as every other failed call does, and leaves the
    // link closed.
    try {
        CheckDriverResult(Driver->ShowProperties());
    } catch (...) {
        Driver->Disconnect();
        throw;
    }
}

void TfmMain::showEvent(QShowEvent *AEvent)
{
    QWidget::showEvent(AEvent);
    // The first page is displayed when the window first appears, not on a later re-show.
    if (!FFirstShowDone && !AEvent->spontaneous()) {
        FFirstShowDone = true;
        CallHandler([this] { ShowPage(0); });
    }
}

void TfmMain::closeEvent(QCloseEvent *AEvent)
{
    // Every page, also one not built yet (a window closed at once), sees the close.
    Pages()->CloseEvent();
    QWidget::closeEvent(AEvent);
}

void TfmMain::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    const int W = width();
    const int H = height();
    pnlTop->setGeometry(0, 0, W, TopHeight);
    lblCaption->setGeometry(0, 0, W, TopHeight - 2);
    bvl2->setGeometry(0, TopHeight - 2, W, 2);
    pnlBottom->setGeometry(0, H - BottomHeight, W, BottomHeight);
    bvl1->setGeometry(0, 0, W, 2);
    btnHome->move(12, (BottomHeight - btnHome->height()) / 2);
    btnMenu->move(W - btnMenu->width() - 12, (BottomHeight - btnMenu->height()) / 2);
    pnlButtons->move((W - pnlButtons->width()) / 2, (BottomHeight - ButtonsHeight) / 2);
    pnlSite->setGeometry(0, TopHeight, W, H - TopHeight - BottomHeight);
    if (FIndex >= 0 && FIndex < FPages->Count())
        FPages->Items(FIndex)->setGeometry(pnlSite->rect());
}

void TfmMain::paintEvent(QPaintEvent *AEvent)
{
    QWidget::paintEvent(AEvent);
    // Queued, so that the first frame is finished and shown before the start-up work goes on.
    if (!FFirstFramePainted) {
        FFirstFramePainted = true;
        QueueStartupStep();
    }
}

void TfmMain::RunBehindFirstFrame(std::function<void()> AWork)
{
    FBehindFirstFrame.append(std::move(AWork));
    if (FFirstFramePainted)
        QueueStartupStep();
}

void TfmMain::QueueStartupStep()
{
    if (!FStartupStep->isActive() && !StartupDone())
        FStartupStep->start();
}

void TfmMain::RunStartupStep()
{
    if (!FBehindFirstFrame.isEmpty()) {
        const std::function<void()> Work = FBehindFirstFrame.takeFirst();
        CallHandler(Work);
    } else {
        CreateNextPage();
    }
    QueueStartupStep();
}

void TfmMain::keyPressEvent(QKeyEvent *AEvent)
{
    // Enter that no control used itself: a focused push button is pressed, anything else
    // presses "Далее >".
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        auto *Focused = qobject_cast<QAbstractButton *>(focusWidget());
        if (Focused && Focused != btnNext && !Focused->isCheckable() && Focused->isEnabled()) {
            Focused->click();
            return;
        }
        CallHandler([this] { Next(); });
        return;
    }
    QWidget::keyPressEvent(AEvent);
}
