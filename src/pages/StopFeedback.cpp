#include "pages/StopFeedback.h"

#include "core/Dialogs.h"

#include <QWidget>

#include <chrono>
#include <future>

TStopFeedback::TStopFeedback(QWidget *APage, std::function<void()> AShowStopping)
    : FPage(APage), FShowStopping(std::move(AShowStopping))
{
    FClock.start();
    FTimer.setSingleShot(true);
    FTimer.setInterval(DelayMs);
    ConnectHandler(&FTimer, &QTimer::timeout, &FTimer, [this] { Show(); });
    FTimer.start();
}

void TStopFeedback::Poll()
{
    if (!FWaitCursor && FClock.elapsed() >= DelayMs)
        Show();
}

void TStopFeedback::Show()
{
    if (FWaitCursor)
        return;
    FWaitCursor.emplace();
    if (FShowStopping)
        FShowStopping();
    // Painted now: the waiting thread is the one that would paint it later.
    if (FPage && FPage->isVisible())
        FPage->window()->repaint();
}

void TStopFeedback::Wait(QWidget *APage, const std::function<void()> &AShowStopping, const std::function<void()> &AWork)
{
    TStopFeedback Feedback(APage, AShowStopping);
    std::future<void> Done = std::async(std::launch::async, AWork);
    while (Done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        Feedback.Poll();
    Done.get();
}
