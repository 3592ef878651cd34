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
// Model parameter whose value above 0 means the register has the ОФД table.
constexpr int OFDTableParam = 73;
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

TfmSelectWorkType::TfmSelectWorkType(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmSelectWorkType"));
    setWindowTitle(QStringLiteral("Выберите тип работы"));
    resize(DesignedWidth, DesignedHeight);

    lblDevice = new QLabel(this);
    lblDevice->setObjectName(QStringLiteral("lblDevice"));
    lblDevice->setFont(BoldArial(16));

    listBox = new TChoiceList(this);
    listBox->setObjectName(QStringLiteral("listBox"));
    listBox->SetItems(BaseItems());

    lblFN = new QLabel(this);
    lblFN->setObjectName(QStringLiteral("lblFN"));
    lblFN->setFont(BoldArial(13));
    lblFN->setWordWrap(true);
    lblFN->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FormResize();
}

void TfmSelectWorkType::FormShow()
{
    TDisconnectGuard Guard(Driver);
    Controller().ClearRegParams();
    listBox->SetItems(BaseItems());
    // Nothing from an earlier register stays when this one cannot be read.
    lblFN->clear();
    FFNLife.reset();
    FormResize();

    Driver->SetModelParamNumber(OFDTableParam);
    CheckDriverResult(Driver->ReadModelParamValue());
    Controller().RegParams.OFDEnabled = false;
    if (Driver->ModelParamValue().toInt() > 0) {
        listBox->SetItems(BaseItems() + QStringList{QStringLiteral("Настройка связи с ОФД")});
        Controller().RegParams.OFDEnabled = true;
        FormResize();
    }
    listBox->setCurrentRow(0);
    listBox->setFocus();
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
    QPalette Palette = lblFN->palette();
    Palette.setColor(QPalette::WindowText, Attention ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    lblFN->setPalette(Palette);
    lblFN->setText(Text);
}

void TfmSelectWorkType::Next()
{
    TController &C = Controller();
    C.IsOFDSettingMode = false;
    const TParamPageClass AfterReregistration =
        C.Q9Mode ? &TfmKKTParamsQ9::staticMetaObject : &TfmSelectClientType::staticMetaObject;
    switch (listBox->SelectedIndex()) {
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
    QString Text = Days < 0 ? QStringLiteral("Срок действия ФН %1 истек %2.").arg(AInfo.Serial, End)
                            : QStringLiteral("Срок действия ФН %1 истекает %2 (через %3 дн.).")
                                  .arg(AInfo.Serial, End)
                                  .arg(Days);
    Text += QStringLiteral("\r\nПосле этой даты ККТ не сможет работать с этим ФН. "
                           "Рассмотрите перерегистрацию с заменой ФН.");
    Dialogs().ShowError(Text, QStringLiteral("Внимание"));
}

void TfmSelectWorkType::resizeEvent(QResizeEvent *AEvent)
{
    TParamPage::resizeEvent(AEvent);
    FormResize();
}

void TfmSelectWorkType::FormResize()
{
    listBox->CentreInParent(ListTop);
    lblDevice->setGeometry(listBox->x(), DeviceTop, qMax(0, width() - listBox->x() - 8), 26);
    lblFN->setGeometry(listBox->x(), listBox->geometry().bottom() + FNGap, qMax(0, width() - listBox->x() - 8),
                       FNHeight);
}
