#include "pages/fmuFinalMessage.h"

#include "controller/untController.h"
#include "pages/PageUtils.h"
#include "pages/fmuConnectDevice.h"

#include <QLabel>

TfmFinalMessage::TfmFinalMessage(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmFinalMessage"));
    setWindowTitle(QStringLiteral("Завершение"));

    lblMessage = new QLabel(QStringLiteral("Все шаги выполнены. \r\nНажмите \"Далее\" для возврата в начало"), this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setFont(BoldArial(16));
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblMessage->setGeometry(20, 60, DesignedWidth - 40, 120);
}

void TfmFinalMessage::Next()
{
    Controller().NextPageClass = &TfmConnectDevice::staticMetaObject;
}
