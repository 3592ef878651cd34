#pragma once
// The page that checks the register's network link in the background (the Ethernet and the
// RNDIS check pages are this page under two captions; the check itself tells the links apart).

#include "core/ParamPage.h"

#include <memory>

class QLabel;
class QPushButton;
class QTimer;
class TBusyIndicator;
class TCheckLANWorkTask;

class TLanCheckPage : public TParamPage
{
    Q_OBJECT
public:
    explicit TLanCheckPage(QWidget *AParent = nullptr);
    // Stops a running check first.
    ~TLanCheckPage() override;

    void FormShow() override;
    void Next() override;
    // The check's worker uses the shared driver object, which the main window frees once the
    // pages are closed: the check ends here.
    void CloseEvent() override;

    TCheckLANWorkTask *Task() const { return FTask.get(); }

private:
    void Start();
    void StopCheck();
    void UpdateView();
    void TaskCompleted();
    void EnableNavigation(bool AEnable);

    QLabel *lblStatus = nullptr;
    TBusyIndicator *gifProgress = nullptr;
    QPushButton *btnStart = nullptr;
    QPushButton *btnStop = nullptr;
    QTimer *Timer = nullptr;
    std::unique_ptr<TCheckLANWorkTask> FTask;
    // From Start until TaskCompleted, including the moment before the worker has begun.
    bool FRunning = false;
};
