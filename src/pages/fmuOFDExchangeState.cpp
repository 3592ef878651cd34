#include "pages/fmuOFDExchangeState.h"

#include "controller/untController.h"
#include "core/Dialogs.h"
#include "pages/PageUtils.h"
#include "pages/fmuFinalMessage.h"

#include <QLabel>
#include <QPushButton>

TfmOFDExchangeState::TfmOFDExchangeState(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmOFDExchangeState"));
    setWindowTitle(QStringLiteral("Проверка отправки данных в ОФД"));

    lblInfo = MakeMessageLabel(this, "lblInfo", BoldArial(16));
    lblInfo->setGeometry(20, 60, DesignedWidth - 40, 120);

    btnRefresh = new QPushButton(QStringLiteral("Обновить состояние"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnRefresh->setGeometry((DesignedWidth - 180) / 2, 200, 180, 30);
    ConnectHandler(btnRefresh, &QPushButton::clicked, this, &TfmOFDExchangeState::UpdateState);
}

void TfmOFDExchangeState::FormShow()
{
    UpdateState();
}

void TfmOFDExchangeState::UpdateState()
{
    TDisconnectGuard Disconnect(Driver);
    CheckDriverResult(Driver->FNGetInfoExchangeStatus());
    const int Count = Driver->MessageCount();
    if (Count != 0) {
        lblInfo->setText(QStringLiteral("Кол-во неотправленных документов в ОФД: ") + QString::number(Count)
                         + QStringLiteral("\r\n") + QStringLiteral("Проверьте настройки соединения с Интернет"));
    } else {
        lblInfo->setText(QStringLiteral("Все документы успешно отправлены в ОФД\r\nНажмите \"Далее\""));
        Controller().FocusNext();
    }
}

void TfmOFDExchangeState::Next()
{
    // The user may go on with documents still waiting: the register keeps sending them.
    Controller().NextPageClass = &TfmFinalMessage::staticMetaObject;
}
