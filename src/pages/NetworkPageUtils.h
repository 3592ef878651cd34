#pragma once
// Pieces shared by the network settings pages (Ethernet, WiFi, RNDIS): their address edits and
// the wired address table that the Ethernet and RNDIS pages show and write.

class QLabel;
class TIPAddressEdit;
class TPageForm;

// The width of the edits of the network settings pages.
constexpr int NetworkFieldWidth = 200;

// The four address edits of a settings page with their labels, in the order the pages show
// them: address, mask, gateway, DNS.
struct TAddressEdits
{
    TIPAddressEdit *ipStatic = nullptr;
    TIPAddressEdit *ipMask = nullptr;
    TIPAddressEdit *ipGateway = nullptr;
    TIPAddressEdit *ipDNS = nullptr;
    QLabel *lblStatic = nullptr;
    QLabel *lblMask = nullptr;
    QLabel *lblGateway = nullptr;
    QLabel *lblDNS = nullptr;

    void Create(TPageForm &AForm);
    // The edits and their labels together.
    void SetEnabled(bool AEnable);

    // The wired address table (16), row 1: address in fields 3-6, gateway 7-10, mask 11-14,
    // DNS 15-18, one octet a field, first octet first. Reading fills the edits in field order;
    // writing writes every field in field order.
    void ReadWiredTable();
    void WriteWiredTable() const;
};
