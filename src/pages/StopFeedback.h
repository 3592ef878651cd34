#pragma once
// What the window shows while a page waits for its background work to stop: once the wait
// has lasted about 300 ms, a wait cursor, and the page's own words that it is stopping.

#include "core/WaitCursor.h"

#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <optional>

class QWidget;

class TStopFeedback
{
public:
    static constexpr int DelayMs = 300;

    // AShowStopping puts the stopping text on the page. The feedback covers the lifetime of
    // this object: a wait that delivers timer events shows it by itself, any other wait
    // calls Poll now and then.
    TStopFeedback(QWidget *APage, std::function<void()> AShowStopping);
    TStopFeedback(const TStopFeedback &) = delete;
    TStopFeedback &operator=(const TStopFeedback &) = delete;

    void Poll();

    // Runs AWork (which blocks until something else has ended) on a helper thread while the
    // calling thread waits for it, delivering no events meanwhile, and shows the feedback
    // when the wait lasts. What AWork throws is thrown here.
    static void Wait(QWidget *APage, const std::function<void()> &AShowStopping, const std::function<void()> &AWork);

private:
    void Show();

    QWidget *FPage;
    std::function<void()> FShowStopping;
    QElapsedTimer FClock;
    QTimer FTimer;
    std::optional<TWaitCursor> FWaitCursor; // while the feedback shows
};
