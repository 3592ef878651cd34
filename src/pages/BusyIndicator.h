#pragma once
// The busy picture of the pages that wait for background work: a 16x16 animated picture
// (eight dots going round, images/busy.gif, drawn by scripts/busy-gif.py) that runs while active
// and is hidden otherwise.

#include <QLabel>

class QMovie;

class TBusyIndicator : public QLabel
{
    Q_OBJECT
public:
    explicit TBusyIndicator(QWidget *AParent = nullptr);

    // Shown and animating, or hidden and still.
    void SetActive(bool AActive);
    bool Active() const;
    QMovie *Movie() const { return FMovie; }

private:
    QMovie *FMovie = nullptr;
};
