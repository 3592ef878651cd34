#include "core/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

void SetWaitCursor(bool AWaiting)
{
    if (AWaiting)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}
