#include "pages/LanCheckPage.h"

#include "controller/untController.h"
#include "core/Dialogs.h"
#include "pages/BusyIndicator.h"
#include "pages/PageUtils.h"
#include "pages/StopFeedback.h"
#include "pages/fmuOFDExchangeState.h"
#include "tasks/CheckLanWorkTask.h"

#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>

TLanCheckPage::TLanCheckPage(QWidget *AParent) : TParamPage(AParent)
{
    lblStatus = MakeMessageLabel(this, "lblStatus", font(), QStringLiteral("Подключение..."));
    lblStatus->setGeometry(40, 50, DesignedWidth - 80, 90);

    gifProgress = new TBusyIndicator(this);
    gifProgress->setObjectName(QStringLiteral("gifProgress"));
    gifProgress->move((DesignedWidth - gifProgress->width()) / 2, 148);

    btnStart = new QPushButton(QStringLiteral("Повторить"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStart->setAutoDefault(false);
    btnStart->setGeometry(DesignedWidth / 2 - 140, 190, 130, 30);
    btnStop = new QPushButton(QStringLiteral("Остановить"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setAutoDefault(false);
    btnStop->setGeometry(DesignedWidth / 2 + 10, 190, 130, 30);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(200);

    FTask = std::make_unique<TCheckLANWorkTask>();
    FTask->SetOnCompleted([this](QObject *) { CallHandler([this] { TaskCompleted(); }); });

    ConnectHandler(Timer, &QTimer::timeout, this, &TLanCheckPage::UpdateView);
    ConnectHandler(btnStart, &QPushButton::clicked, this, &TLanCheckPage::Start);
    ConnectHandler(btnStop, &QPushButton::clicked, this, &TLanCheckPage::StopCheck);
}

TLanCheckPage::~TLanCheckPage()
{
    StopCheck();
    FTask.reset();
}

void TLanCheckPage::FormShow()
{
    Start();
}

void TLanCheckPage::Next()
{
    Controller().NextPageClass = &TfmOFDExchangeState::staticMetaObject;
}

void TLanCheckPage::CloseEvent()
{
    StopCheck();
}

void TLanCheckPage::Start()
{
    if (FRunning)
        return;
    FRunning = true;
    EnableNavigation(false);
    lblStatus->setText(QStringLiteral("Подключение..."));
    btnStart->setEnabled(false);
    btnStop->setEnabled(true);
    Timer->start();
    FTask->Execute();
}

void TLanCheckPage::StopCheck()
{
    if (!FTask)
        return;
    // A run whose worker has not entered its body yet cannot be stopped; it enters at once.
    while (FRunning && !FTask->Started())
        QThread::yieldCurrentThread();
    if (!FTask->Started())
        return;
    // The stop waits for the worker, up to the end of a connection attempt; the wait keeps
    // delivering timer events, so the feedback shows by itself.
    TStopFeedback Feedback(this, [this] { lblStatus->setText(FTask->State().Text()); });
    FTask->Stop();
}

void TLanCheckPage::UpdateView()
{
    const bool Running = FTask->State().IsRunning();
    btnStart->setEnabled(!FRunning && !Running);
    gifProgress->SetActive(Running);
    lblStatus->setText(FTask->State().Text());
}

void TLanCheckPage::TaskCompleted()
{
    FRunning = false;
    btnStart->setEnabled(true);
    btnStop->setEnabled(false);
    Timer->stop();
    UpdateView();
    EnableNavigation(true);
    // Enter goes on after a check that succeeded, as the status says, and repeats a failed one.
    if (!isVisible())
        return;
    if (FTask->State().Succeeded())
        Controller().FocusNext();
    else
        btnStart->setFocus(Qt::OtherFocusReason);
}

void TLanCheckPage::EnableNavigation(bool AEnable)
{
    TController &C = Controller();
    C.EnablePrev(AEnable);
    C.EnableNext(AEnable);
    C.EnableHome(AEnable);
    // The driver settings button works on the shared driver object, which the check's worker
    // uses meanwhile.
    C.EnableSettings(AEnable);
}
