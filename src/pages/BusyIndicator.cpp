#include "pages/BusyIndicator.h"

#include <QMovie>

static void InitResources()
{
    Q_INIT_RESOURCE(pages);
}

TBusyIndicator::TBusyIndicator(QWidget *AParent) : QLabel(AParent)
{
    InitResources();
    FMovie = new QMovie(QStringLiteral(":/pages/images/busy.gif"), QByteArray(), this);
    FMovie->setCacheMode(QMovie::CacheAll);
    setMovie(FMovie);
    setFixedSize(16, 16);
    hide();
}

void TBusyIndicator::SetActive(bool AActive)
{
    if (AActive) {
        show();
        if (FMovie->state() != QMovie::Running)
            FMovie->start();
    } else {
        FMovie->stop();
        hide();
    }
}

bool TBusyIndicator::Active() const
{
    return isVisibleTo(parentWidget()) && FMovie->state() == QMovie::Running;
}
