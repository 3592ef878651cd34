#include "pages/NetworkPageUtils.h"

#include "device/untDriver.h"
#include "pages/IPAddressEdit.h"
#include "pages/PageForm.h"
#include "pages/PageUtils.h"

#include <QLabel>

#include <array>

void TAddressEdits::Create(TPageForm &AForm)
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
