#include "core/Application.h"

#include "core/Dialogs.h"
#include "core/Exceptions.h"
#include "device/untDriver.h"

#include <QFont>
#include <QLocale>
#include <QThread>

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // The forms are designed in Tahoma 8 pt and Arial; the metric twins stand in where these
    // fonts are missing.
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    QFont Font(QStringLiteral("Tahoma"));
    Font.setPointSize(8);
    setFont(Font);
    // Dates in the reports and on the pages follow the user's locale; a system without one
    // (the C locale) gets the Russian formats the program's texts are written for.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The wizard's driver calls are synchronous: a long one shows the wait cursor.
    SetDeviceWaitHandler([](bool AWaiting) {
        if (!qApp || QThread::currentThread() != qApp->thread())
            return;
        if (AWaiting)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}

TApplication::~TApplication()
{
    SetDeviceWaitHandler(nullptr);
}

bool TApplication::notify(QObject *AReceiver, QEvent *AEvent)
{
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (const EAbort &) {
        // The silent kind: a stop, not a failure to report.
    } catch (const std::exception &E) {
        ShowException(E);
    } catch (...) {
        ShowErrorBox(QStringLiteral("Неизвестная ошибка"));
    }
    return true;
}
