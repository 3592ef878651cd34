#include "pages/StopFeedback.h"

#include <QGuiApplication>
#include <QWidget>

#include <chrono>
#include <future>

TStopFeedback::TStopFeedback(QWidget *APage, std::function<void()> AShowStopping)
    : FPage(APage), FShowStopping(std::move(AShowStopping))
{
    FClock.start();
    FTimer.setSingleShot(true);
    FTimer.setInterval(DelayMs);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Show(); });
    FTimer.start();
}

TStopFeedback::~TStopFeedback()
{
    if (FShown)
        QGuiApplication::restoreOverrideCursor();
}

void TStopFeedback::Poll()
{
    if (!FShown && FClock.elapsed() >= DelayMs)
        Show();
}

void TStopFeedback::Show()
{
    if (FShown)
        return;
    FShown = true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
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
