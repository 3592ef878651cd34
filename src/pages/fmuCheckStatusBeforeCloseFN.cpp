#include "pages/fmuCheckStatusBeforeCloseFN.h"

#include "controller/untController.h"
#include "core/Dialogs.h"
#include "pages/PageUtils.h"
#include "pages/fmuCloseFN.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace {
constexpr int StatusTop = 40;
constexpr int StatusHeight = 70;
constexpr int ButtonWidth = 180;
constexpr int ButtonHeight = 28;
} // namespace

TfmCheckStatusBeforeCloseFN::TfmCheckStatusBeforeCloseFN(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmCheckStatusBeforeCloseFN"));
    setWindowTitle(QStringLiteral("Проверка состояния отправки сообщений"));

    lblOFDStatus = MakeMessageLabel(this, "lblOFDStatus", BoldArial(13));

    btnUpdataState = new QPushButton(QStringLiteral("Обновить состояние"), this);
    btnUpdataState->setObjectName(QStringLiteral("btnUpdataState"));
    ConnectHandler(btnUpdataState, &QPushButton::clicked, this, [this] { UpdateState(); });
}

void TfmCheckStatusBeforeCloseFN::resizeEvent(QResizeEvent *AEvent)
{
    TParamPage::resizeEvent(AEvent);
    lblOFDStatus->setGeometry(0, StatusTop, width(), StatusHeight);
    btnUpdataState->setGeometry((width() - ButtonWidth) / 2, StatusTop + StatusHeight + 20, ButtonWidth, ButtonHeight);
}

void TfmCheckStatusBeforeCloseFN::FormShow()
{
    // Closing the archive cannot be undone: until the register has confirmed that nothing waits
    // to be sent, "Далее >" stays disabled, also when the first check fails.
    Controller().EnableNext(false);
    lblOFDStatus->clear();
    UpdateState();
}

void TfmCheckStatusBeforeCloseFN::UpdateState()
{
    TDisconnectGuard Guard(Driver);
    CheckDriverResult(Driver->FNGetInfoExchangeStatus());
    const int Count = Driver->MessageCount();
    SetTextColor(lblOFDStatus, Count <= 0 ? Qt::black : Qt::red);
    if (Count <= 0) {
        lblOFDStatus->setText(QStringLiteral("Все сообщения отправлены в ОФД.\r\n Нажмите \"Далее\" для "
                                             "закрытия архива ФН"));
    } else {
        QString Text = QStringLiteral("Внимание! Есть неотправленные сообщения для ОФД (%1 шт.)\r\n"
                                      "Закрытие архива ФН невозможно.")
                           .arg(Count);
        // How long the documents have waited: the ОФД link to look into.
        if (Driver->Date().isValid())
            Text += QStringLiteral("\r\nПервый неотправленный документ: ")
                    + QDateTime(Driver->Date(), Driver->Time()).toString(QStringLiteral("dd.MM.yyyy hh:mm"));
        lblOFDStatus->setText(Text);
    }
    Controller().EnableNext(Count <= 0);
    if (Count <= 0)
        Controller().FocusNext();
}

void TfmCheckStatusBeforeCloseFN::Next()
{
    Controller().NextPageClass = &TfmCloseFN::staticMetaObject;
}
