#include "pages/fmuConnectDevice.h"

#include "base/Exceptions.h"
#include "core/Application.h"
#include "controller/untController.h"
#include "device/untDriver.h"
#include "pages/PageUtils.h"
#include "pages/fmuSelectPortType.h"

#include <QLabel>

TfmConnectDevice::TfmConnectDevice(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmConnectDevice"));
    setWindowTitle(QStringLiteral("Подключите устройство"));
    lblInstruction = new QLabel(this);
    lblInstruction->setObjectName(QStringLiteral("lblInstruction"));
    lblInstruction->setText(QStringLiteral("1. Подключите устройство к  ПК\r\n"
                                           "2. Включите устройство, дождитесь звукового сигнала\r\n"
                                           "3. Нажмите \"Далее\""));
    SetFormFont(lblInstruction, QFont(QStringLiteral("Arial"), 12));
    lblInstruction->setGeometry(40, 40, DesignedWidth - 80, 110);
    lblInstruction->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont InfoFont(QStringLiteral("Arial"), 10);
    InfoFont.setBold(true);
    SetFormFont(lblInfo, InfoFont);
    SetTextColor(lblInfo, Qt::red);
    lblInfo->setGeometry(40, 170, DesignedWidth - 80, 120);
    lblInfo->hide();
}

QString TfmConnectDevice::MinVersionText()
{
    return QString::asprintf("%d.%d.%d.%d", MinMajor, MinMinor, MinRelease, MinBuild);
}

int TfmConnectDevice::CompareVersions(int A1, int A2, int A3, int A4, int B1, int B2, int B3, int B4)
{
    const unsigned A[] = {unsigned(A1), unsigned(A2), unsigned(A3), unsigned(A4)};
    const unsigned B[] = {unsigned(B1), unsigned(B2), unsigned(B3), unsigned(B4)};
    for (int I = 0; I < 4; ++I) {
        if (A[I] < B[I])
            return -1;
        if (A[I] > B[I])
            return 1;
    }
    return 0;
}

TfmConnectDevice::TDriverState TfmConnectDevice::CheckDriver()
{
    try {
        CreateDriver();
    } catch (...) {
        return TDriverState::Missing;
    }
    if (!Driver)
        return TDriverState::Missing;
    if (CompareVersions(Driver->DriverMajorVersion(), Driver->DriverMinorVersion(), Driver->DriverRelease(),
                        Driver->DriverBuild(), MinMajor, MinMinor, MinRelease, MinBuild)
        < 0)
        return TDriverState::TooOld;
    return TDriverState::Ok;
}

void TfmConnectDevice::FormShow()
{
    lblInfo->hide();
    switch (CheckDriver()) {
    case TDriverState::Missing: {
        QString Text = QStringLiteral("Внимание! Не установлен драйвер ФР\r\n"
                                      "Для корректной работы установите драйвер версии не ниже ")
                       + MinVersionText() + QStringLiteral(" и перезапустите приложение");
        // What the installed driver's factory said (a class that cannot be created, and why).
        if (const QString Reason = OrmelFactoryFailure(); !Reason.isEmpty())
            Text += QStringLiteral("\r\n") + Reason;
        lblInfo->setText(Text);
    }
        Controller().EnableNext(false);
        Controller().EnableSettings(false);
        lblInfo->show();
        break;
    case TDriverState::TooOld:
        lblInfo->setText(QStringLiteral("Внимание! Установленная версия драйвера ФР меньше минимальной\r\n"
                                        "Для корректной работы необходима версия не ниже ")
                         + MinVersionText());
        lblInfo->show();
        Controller().EnableNext(false);
        break;
    case TDriverState::Ok:
        lblInfo->hide();
        Controller().EnableNext(true);
        break;
    }
}

void TfmConnectDevice::Next()
{
    // "Далее >" is disabled while the driver is missing or too old, but the home button enables
    // it again without a new check: refuse here rather than go on without a usable driver.
    switch (CheckDriver()) {
    case TDriverState::Missing:
        throw Exception(QStringLiteral("Не установлен драйвер ФР. Установите драйвер версии не ниже ")
                        + MinVersionText() + QStringLiteral(" и перезапустите приложение"));
    case TDriverState::TooOld:
        throw Exception(QStringLiteral("Установленная версия драйвера ФР меньше минимальной. "
                                       "Необходима версия не ниже ")
                        + MinVersionText());
    case TDriverState::Ok:
        break;
    }
    Controller().NextPageClass = &TfmSelectPortType::staticMetaObject;
}
