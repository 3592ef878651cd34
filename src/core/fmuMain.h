#pragma once
// The main window: a caption strip, the page area and the button bar; it owns the pages and
// carries out the navigation steps on its buttons.

#include "controller/untController.h"
#include "core/ParamPage.h"

#include <QList>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

class TfmMain : public QWidget, public IWizardHost
{
    Q_OBJECT
public:
    // APageClasses: the page classes in their registration order; each needs a Q_INVOKABLE
    // constructor without arguments. The first page is built here, the others right after the
    // window's first frame, or earlier when something asks for them.
    explicit TfmMain(QList<TParamPageClass> APageClasses, QWidget *AParent = nullptr);
    ~TfmMain() override;

    void EnableNext(bool AEnable) override;
    void EnablePrev(bool AEnable) override;
    void EnableHome(bool AEnable) override;
    void EnableSettings(bool AEnable) override;
    void FocusNext() override;
    void Next() override;
    void Prev() override;
    void Home() override;

    // Every page, built by now.
    TParamPages *Pages() const;
    int PageIndex() const { return FIndex; }
    TParamPage *Page(int AIndex) const { return Pages()->Items(AIndex); }
    // The page of this class (or one derived from it) that a forward step would show.
    TParamPage *PageOfClass(TParamPageClass AClass) const;

    static QString BaseCaption();

    // Start-up work the first frame does not need runs behind it, one piece per turn of the
    // event loop so that the window keeps answering: first what was handed in here, in order,
    // then the remaining pages, one by one (handed in after the start-up, it runs queued).
    void RunBehindFirstFrame(std::function<void()> AWork);
    // Every page built and every piece of start-up work done.
    bool StartupDone() const { return FAllPagesCreated && FBehindFirstFrame.isEmpty(); }

protected:
    void showEvent(QShowEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    void FormCreate();
    void CreatePages();
    void CreateRemainingPages();
    void CreateNextPage();
    void QueueStartupStep();
    void RunStartupStep();
    void AddPage(TParamPageClass AClass);
    int IndexOfClass(TParamPageClass AClass) const;
    int NextPageIndex() const;
    int PrevPageIndex() const;
    void ShowPage(int AIndex);
    void FocusPage(TParamPage *APage);
    void PutButtonsLastInTabOrder();
    TParamPage *CurrentPage() const;
    void SetButtonEnabled(QWidget *AButton, bool AEnable);

    void btnNextClick();
    void btnPrevClick();
    void btnHomeClick();
    void btnMenuClick();

    QList<TParamPageClass> FPageClasses;
    TParamPages *FPages = nullptr;
    int FIndex = -1;
    bool FFirstShowDone = false;
    // Pages after the first are built once: behind the first frame, or on first demand.
    bool FAllPagesCreated = false;
    qsizetype FPagesCreated = 0;
    bool FFirstFramePainted = false;
    // One start-up step a turn of the event loop; a zero timer, so that other timers take
    // their turns between the steps.
    QTimer *FStartupStep;
    QList<std::function<void()>> FBehindFirstFrame;
    int FClientWidth = 730;
    int FClientHeight = 458;

    QWidget *pnlTop = nullptr;
    QLabel *lblCaption = nullptr;
    QFrame *bvl2 = nullptr;
    QWidget *pnlSite = nullptr;
    QWidget *pnlBottom = nullptr;
    QFrame *bvl1 = nullptr;
    QToolButton *btnHome = nullptr;
    QWidget *pnlButtons = nullptr;
    QPushButton *btnPrev = nullptr;
    QPushButton *btnNext = nullptr;
    QToolButton *btnMenu = nullptr;
};
