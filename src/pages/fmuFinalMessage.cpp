#include "pages/fmuFinalMessage.h"

#include "controller/untController.h"
#include "pages/PageUtils.h"
#include "pages/fmuConnectDevice.h"

#include <QLabel>

TfmFinalMessage::TfmFinalMessage(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmFinalMessage"));
    setWindowTitle(QStringLiteral("Завершение"));

    lblMessage = MakeMessageLabel(this, "lblMessage", BoldArial(16),
                                  QStringLiteral("Все шаги выполнены. \r\nНажмите \"Далее\" для возврата в начало"));
    lblMessage->setGeometry(20, 60, DesignedWidth - 40, 120);
}

void TfmFinalMessage::Next()
{
    Controller().NextPageClass = &TfmConnectDevice::staticMetaObject;
}
