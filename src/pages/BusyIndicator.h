#pragma once
// The busy picture of the pages that wait for background work: a bar that runs to and fro
// while active and is hidden otherwise.

#include <QProgressBar>

class TBusyIndicator : public QProgressBar
{
    Q_OBJECT
public:
    explicit TBusyIndicator(QWidget *AParent = nullptr);

    // Shown and animating, or hidden and still.
    void SetActive(bool AActive);
    bool Active() const { return isVisibleTo(parentWidget()) && maximum() == 0; }
};
