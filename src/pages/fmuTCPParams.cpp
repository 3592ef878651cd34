#include "pages/fmuTCPParams.h"

#include "base/Exceptions.h"
#include "controller/untController.h"
#include "pages/IPAddressEdit.h"
#include "pages/PageUtils.h"
#include "pages/fmuSelectWorkType.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The wait cursor while a synchronous exchange runs.
class TWaitCursor
{
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};
} // namespace

TfmTCPParams::TfmTCPParams(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmTCPParams"));
    setWindowTitle(QStringLiteral("Параметры подключения по TCP"));
    resize(DesignedWidth, DesignedHeight);

    constexpr int LabelLeft = 200;
    constexpr int EditLeft = 280;
    constexpr int EditWidth = 250;

    lblIP = new QLabel(QStringLiteral("IP адрес:"), this);
    lblIP->setObjectName(QStringLiteral("lblIP"));
    edtIP = new TIPAddressEdit(this);
    edtIP->setObjectName(QStringLiteral("edtIP"));
    edtIP->setGeometry(EditLeft, 40, EditWidth, 24);
    lblIP->setGeometry(LabelLeft, 40, EditLeft - LabelLeft - 8, 24);

    lblTCPPort = new QLabel(QStringLiteral("Порт:"), this);
    lblTCPPort->setObjectName(QStringLiteral("lblTCPPort"));
    edtTCPPort = new QLineEdit(this);
    edtTCPPort->setObjectName(QStringLiteral("edtTCPPort"));
    SetDigitsOnly(edtTCPPort);
    edtTCPPort->setGeometry(EditLeft, 76, EditWidth, 24);
    lblTCPPort->setGeometry(LabelLeft, 76, EditLeft - LabelLeft - 8, 24);

    btnCheckConnection = new QPushButton(QStringLiteral("Проверить связь c ККТ"), this);
    btnCheckConnection->setObjectName(QStringLiteral("btnCheckConnection"));
    btnCheckConnection->setAutoDefault(false);
    btnCheckConnection->setGeometry(EditLeft, 116, EditWidth, 30);
    connect(btnCheckConnection, &QPushButton::clicked, this, &TfmTCPParams::btnCheckConnectionClick);

    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    lblInfo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont InfoFont(QStringLiteral("Arial"), 10);
    InfoFont.setBold(true);
    lblInfo->setFont(InfoFont);
    lblInfo->setGeometry(40, 170, DesignedWidth - 80, 120);
}

void TfmTCPParams::FormShow()
{
    Controller().EnableNext(false);
    edtIP->SetText(Driver->ComputerName());
    edtTCPPort->setText(QString::number(Driver->TCPPort()));
    edtIP->setFocus();
}

void TfmTCPParams::btnCheckConnectionClick()
{
    // The link is closed at the end also when a step fails.
    TDisconnectGuard Guard(Driver);
    const QString PortText = edtTCPPort->text();
    if (PortText.isEmpty())
        throw Exception(QStringLiteral("Введите номер TCP-порта"));
    const int Port = NumberFromText(PortText, QStringLiteral("Порт"));

    TWaitCursor Wait;
    SetTCPConnection(*Driver, edtIP->Text(), Port);
    const int Status = Driver->GetECRStatus();
    if (Status == OrmelResultPortBusy) {
        // The register serves one session at a time, and another program has it.
        lblInfo->setText(QStringLiteral("%1:%2 — занят другой программой\r\n"
                                        "Закройте программу, которая работает с ККТ, и проверьте связь снова")
                             .arg(edtIP->Text())
                             .arg(Port));
        Controller().EnableNext(false);
        return;
    }
    if (Status != 0) {
        lblInfo->setText(QStringLiteral("Нет связи с устройством"));
        Controller().EnableNext(false);
        return;
    }
    CheckDriverResult(Driver->ReadSerialNumber());
    // The model's description comes with the device metrics; neither the status nor the serial
    // number fills it, and without it the page would report a device without a name.
    CheckDriverResult(Driver->GetDeviceMetrics());
    const QString SerialNumber = TrimText(Driver->SerialNumber());
    const QString Description = TrimText(Driver->UDescription());
    lblInfo->setText(QStringLiteral("Найдено устройство %1, Зав. номер: %2\r\nДля продолжения нажмите \"Далее\"")
                         .arg(Description, SerialNumber));
    Controller().KKTName = Description;
    Controller().KKTSN = SerialNumber;
    Controller().EnableNext(true);
}

void TfmTCPParams::Next()
{
    Controller().NextPageClass = &TfmSelectWorkType::staticMetaObject;
}

void TfmTCPParams::Prev()
{
    Controller().EnableNext(true);
}
