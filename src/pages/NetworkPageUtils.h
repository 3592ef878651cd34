#pragma once
// Pieces shared by the network settings pages (Ethernet, WiFi, RNDIS): their form of labelled
// edits, the TCP port text and the wired address table that the Ethernet and RNDIS pages show
// and write.

#include <QString>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;
class TIPAddressEdit;

// A hint at the top of the page and, below it, a column of labelled rows centred in the page.
class TNetworkForm
{
public:
    TNetworkForm(QWidget *APage, const QString &AHint);

    QLineEdit *AddEdit(const char *AName, const QString &ALabel);
    TIPAddressEdit *AddAddress(const char *AName, const QString &ALabel);
    QCheckBox *AddCheck(const char *AName, const QString &AText);
    // The label of the row last added.
    QLabel *LastLabel() const { return FLastLabel; }

private:
    void AddRow(QWidget *AEdit, const QString &ALabel);

    QWidget *FPage;
    QGridLayout *FGrid;
    QLabel *FLastLabel = nullptr;
};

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

    void Create(TNetworkForm &AForm);
    // The edits and their labels together.
    void SetEnabled(bool AEnable);

    // The wired address table (16), row 1: address in fields 3-6, gateway 7-10, mask 11-14,
    // DNS 15-18, one octet a field, first octet first. Reading fills the edits in field order;
    // writing writes every field in field order.
    void ReadWiredTable();
    void WriteWiredTable() const;
};

// The TCP port typed on a settings page; a text that is no number raises, naming the field.
int PortFromText(const QString &AText);
