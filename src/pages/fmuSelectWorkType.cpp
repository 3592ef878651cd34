#include "pages/fmuSelectWorkType.h"

#include "base/Exceptions.h"
#include "controller/untController.h"
#include "core/Dialogs.h"
#include "pages/PageUtils.h"
#include "pages/fmuCheckStatusBeforeCloseFN.h"
#include "pages/fmuEnterSerial.h"
#include "pages/fmuKKTParamsQ9.h"
#include "pages/fmuOFDParams.h"
#include "pages/fmuSelectClientType.h"

#include <QLabel>

namespace {
constexpr int DeviceTop = 10;
constexpr int ListTop = 50;
// The storage's line under the choices: two lines of text at most.
constexpr int FNGap = 16;
constexpr int FNHeight = 40;

const QStringList &BaseItems()
{
    static const QStringList Items = {
        QStringLiteral("Фискализация новой ККТ"),
        QStringLiteral("Модернизация и фискализация старой ККТ без замены ФН"),
        QStringLiteral("Модернизация и фискализация старой ККТ с заменой ФН"),
        QStringLiteral("Закрытие архива ФН"),
    };
    return Items;
}
} // namespace

TfmSelectWorkType::TfmSelectWorkType(QWidget *AParent) : TChoicePage(BaseItems(), ListTop, AParent)
{
    setObjectName(QStringLiteral("fmSelectWorkType"));
    setWindowTitle(QStringLiteral("Выберите тип работы"));

    lblDevice = new QLabel(this);
    lblDevice->setObjectName(QStringLiteral("lblDevice"));
    lblDevice->setFont(BoldArial(16));

    lblFN = new QLabel(this);
    lblFN->setObjectName(QStringLiteral("lblFN"));
    lblFN->setFont(BoldArial(13));
    lblFN->setWordWrap(true);
    lblFN->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PlaceControls();
}

void TfmSelectWorkType::FormShow()
{
    TDisconnectGuard Guard(Driver);
    Controller().ClearRegParams();
    SetItems(BaseItems());
    // Nothing from an earlier register stays when this one cannot be read.
    lblFN->clear();
    FFNLife.reset();

    // A model without the ОФД table gives it the number 0.
    Controller().RegParams.OFDEnabled = ModelTableNumber(DeviceTable::OFD) > 0;
    if (Controller().RegParams.OFDEnabled) {
        SetItems(BaseItems() + QStringList{QStringLiteral("Настройка связи с ОФД")});
    }
    SelectFirst();
    lblDevice->setText(Controller().KKTName + QStringLiteral(", зав. номер ") + Controller().KKTSN);
    ShowFNLife();
}

void TfmSelectWorkType::ShowFNLife()
{
    // Whatever is chosen next, the storage decides it: a storage near its end wants replacing
    // rather than registering again. A storage that cannot be read does not stop the choice.
    QString Text;
    bool Attention = true;
    try {
        FFNLife = ReadFNLife();
        Text = FNLifeLine(*FFNLife, QDate::currentDate());
        Attention = !FNWarningTexts(*FFNLife, QDate::currentDate()).isEmpty();
    } catch (const Exception &E) {
        Text = QStringLiteral("ФН: не удалось прочитать состояние (") + E.Message() + u')';
    }
    SetTextColor(lblFN, Attention ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    lblFN->setText(Text);
}

void TfmSelectWorkType::Next()
{
    TController &C = Controller();
    C.IsOFDSettingMode = false;
    const TParamPageClass AfterReregistration =
        C.Q9Mode ? &TfmKKTParamsQ9::staticMetaObject : &TfmSelectClientType::staticMetaObject;
    switch (SelectedIndex()) {
    case 0:
        C.RegParams.FirstTime = true;
        C.NextPageClass = &TfmEnterSerial::staticMetaObject;
        break;
    case 1:
        C.RegParams.FirstTime = false;
        C.RegParams.NewFN = false;
        C.NextPageClass = AfterReregistration;
        if (FFNLife && FNValidityEnding(*FFNLife, QDate::currentDate()))
            WarnValidityEnding(*FFNLife);
        break;
    case 2:
        C.RegParams.FirstTime = false;
        C.RegParams.NewFN = true;
        C.NextPageClass = AfterReregistration;
        break;
    case 3:
        C.NextPageClass = &TfmCheckStatusBeforeCloseFN::staticMetaObject;
        break;
    case 4:
        C.IsOFDSettingMode = true;
        C.NextPageClass = &TfmOFDParams::staticMetaObject;
        break;
    default:
        // Nothing chosen: the wizard stays on the page.
        break;
    }
}

void TfmSelectWorkType::WarnValidityEnding(const TFNLifeInfo &AInfo)
{
    const int Days = FNDaysLeft(AInfo, QDate::currentDate());
    const QString End = AInfo.ValidUntil.toString(QStringLiteral("dd.MM.yyyy"));
    QString Text =
        Days < 0 ? QStringLiteral("Срок действия ФН %1 истек %2.").arg(AInfo.Serial, End)
                 : QStringLiteral("Срок действия ФН %1 истекает %2 (через %3 дн.).").arg(AInfo.Serial, End).arg(Days);
    Text += QStringLiteral("\r\nПосле этой даты ККТ не сможет работать с этим ФН. "
                           "Рассмотрите перерегистрацию с заменой ФН.");
    Dialogs().ShowWarning(Text, QStringLiteral("Внимание"));
}

void TfmSelectWorkType::PlaceControls()
{
    lblDevice->setGeometry(listBox->x(), DeviceTop, qMax(0, width() - listBox->x() - 8), 26);
    lblFN->setGeometry(listBox->x(), listBox->geometry().bottom() + FNGap, qMax(0, width() - listBox->x() - 8),
                       FNHeight);
}
