#include "pages/NetworkPageUtils.h"

#include "device/untDriver.h"
#include "pages/IPAddressEdit.h"
#include "pages/PageUtils.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <array>

namespace {
constexpr int EditWidth = 200;
constexpr int EditHeight = 24;
} // namespace

TNetworkForm::TNetworkForm(QWidget *APage, const QString &AHint) : FPage(APage)
{
    auto *Main = new QVBoxLayout(APage);
    Main->setContentsMargins(20, 16, 20, 12);
    Main->setSpacing(14);

    auto *Hint = new QLabel(AHint, APage);
    Hint->setObjectName(QStringLiteral("lblHint"));
    Hint->setWordWrap(true);
    Hint->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Main->addWidget(Hint);

    auto *Centre = new QHBoxLayout;
    FGrid = new QGridLayout;
    FGrid->setHorizontalSpacing(10);
    FGrid->setVerticalSpacing(6);
    Centre->addStretch(1);
    Centre->addLayout(FGrid);
    Centre->addStretch(1);
    Main->addLayout(Centre);
    Main->addStretch(1);
}

void TNetworkForm::AddRow(QWidget *AEdit, const QString &ALabel)
{
    const int Row = FGrid->rowCount();
    FLastLabel = nullptr;
    if (!ALabel.isEmpty()) {
        FLastLabel = new QLabel(ALabel, FPage);
        FLastLabel->setBuddy(AEdit);
        FGrid->addWidget(FLastLabel, Row, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    FGrid->addWidget(AEdit, Row, 1);
}

QLineEdit *TNetworkForm::AddEdit(const char *AName, const QString &ALabel)
{
    auto *Edit = new QLineEdit(FPage);
    Edit->setObjectName(QLatin1String(AName));
    Edit->setFixedSize(EditWidth, EditHeight);
    AddRow(Edit, ALabel);
    return Edit;
}

TIPAddressEdit *TNetworkForm::AddAddress(const char *AName, const QString &ALabel)
{
    auto *Edit = new TIPAddressEdit(FPage);
    Edit->setObjectName(QLatin1String(AName));
    Edit->setFixedSize(EditWidth, EditHeight);
    AddRow(Edit, ALabel);
    return Edit;
}

QCheckBox *TNetworkForm::AddCheck(const char *AName, const QString &AText)
{
    auto *Check = new QCheckBox(AText, FPage);
    Check->setObjectName(QLatin1String(AName));
    AddRow(Check, QString());
    return Check;
}

void TAddressEdits::Create(TNetworkForm &AForm)
{
    ipStatic = AForm.AddAddress("ipStatic", QStringLiteral("IP адрес:"));
    lblStatic = AForm.LastLabel();
    ipMask = AForm.AddAddress("ipMask", QStringLiteral("Маска:"));
    lblMask = AForm.LastLabel();
    ipGateway = AForm.AddAddress("ipGateway", QStringLiteral("Шлюз:"));
    lblGateway = AForm.LastLabel();
    ipDNS = AForm.AddAddress("ipDNS", QStringLiteral("DNS:"));
    lblDNS = AForm.LastLabel();
}

void TAddressEdits::SetEnabled(bool AEnable)
{
    for (TIPAddressEdit *Edit : {ipStatic, ipMask, ipGateway, ipDNS})
        SetEditEnabled(Edit, AEnable);
    for (QLabel *Label : {lblStatic, lblMask, lblGateway, lblDNS})
        Label->setEnabled(AEnable);
}

namespace {
// The groups of four fields in table order.
struct TWiredGroup
{
    TIntField FirstOctet;
    TIPAddressEdit *Edit;
};

std::array<TWiredGroup, 4> WiredGroups(const TAddressEdits &AEdits)
{
    return {{{DeviceField::WiredAddress, AEdits.ipStatic},
             {DeviceField::WiredGateway, AEdits.ipGateway},
             {DeviceField::WiredMask, AEdits.ipMask},
             {DeviceField::WiredDNS, AEdits.ipDNS}}};
}
} // namespace

void TAddressEdits::ReadWiredTable()
{
    for (const TWiredGroup &Group : WiredGroups(*this)) {
        int Octets[4];
        for (int K = 0; K < 4; ++K)
            Octets[K] = ReadField(NextField(Group.FirstOctet, K));
        Group.Edit->SetText(QString::asprintf("%d.%d.%d.%d", Octets[0], Octets[1], Octets[2], Octets[3]));
    }
}

void TAddressEdits::WriteWiredTable() const
{
    for (const TWiredGroup &Group : WiredGroups(*this)) {
        const quint32 Address = Group.Edit->Value();
        for (int K = 1; K <= 4; ++K)
            WriteField(NextField(Group.FirstOctet, K - 1), int((Address >> (8 * (4 - K))) & 0xFF));
    }
}

int PortFromText(const QString &AText)
{
    return NumberFromText(AText, QStringLiteral("Порт"));
}
