#include "pages/BusyIndicator.h"

TBusyIndicator::TBusyIndicator(QWidget *AParent) : QProgressBar(AParent)
{
    setTextVisible(false);
    setRange(0, 1);
    setFixedSize(120, 12);
    hide();
}

void TBusyIndicator::SetActive(bool AActive)
{
    // A range of 0..0 is the running animation; any other range stands still.
    if (AActive)
        setRange(0, 0);
    else
        setRange(0, 1);
    setVisible(AActive);
}
