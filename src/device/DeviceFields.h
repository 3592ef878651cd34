#pragma once
// The register fields the wizard reads and writes, by name: logical table, row, field, type,
// and whether older models lack the field. Tables 18, 19 and 24 are logical numbers that the
// device layer maps to the model's own (ModelTableNumber); the others are the same on every
// model. ReadField and WriteField pick the string or integer access by the field's type.

#include <QString>

enum class TFieldType
{
    String,
    Integer
};

template <TFieldType Type> struct TDeviceField
{
    int Table;
    int Row;
    int Field;
    // A field that older models lack: reading it there gives "" or 0, and writing "" or 0 to it
    // there is no error (a value that the model cannot keep still fails with its message).
    bool Optional = false;
    // A string field: the most characters the register keeps in it (its table's field size).
    int Size = 0;
};
using TStrField = TDeviceField<TFieldType::String>;
using TIntField = TDeviceField<TFieldType::Integer>;

// The field AIndex places after AField: octet AIndex (0 to 3) of an address kept one octet a field.
constexpr TIntField NextField(const TIntField &AField, int AIndex)
{
    return {AField.Table, AField.Row, AField.Field + AIndex, AField.Optional};
}

namespace DeviceTable {
constexpr int Fiscal = 18;  // the fiscal table: registration data and the ОФД operator
constexpr int OFD = 19;     // the ОФД server; a model without it has number 0
constexpr int Automat = 24; // the automat number
constexpr int Wired = 16;   // wired and RNDIS addresses
constexpr int Link = 21;    // link selection, TCP port, WiFi network
constexpr int WiFi = 22;    // WiFi addresses
} // namespace DeviceTable

// The model parameter that gives the register's own number of a logical table; 0 for a table
// whose number is the same on every model.
constexpr int ModelTableParam(int ALogicalTable)
{
    switch (ALogicalTable) {
    case DeviceTable::Fiscal:
        return 72;
    case DeviceTable::OFD:
        return 73;
    case DeviceTable::Automat:
        return 75;
    default:
        return 0;
    }
}

namespace DeviceField {
using namespace DeviceTable;

// The fiscal table.
constexpr TStrField KKTSerial{Fiscal, 1, 1, false, 20};
constexpr TStrField INN{Fiscal, 1, 2, false, 12};
constexpr TStrField RNM{Fiscal, 1, 3, false, 20};
constexpr TStrField FNSerial{Fiscal, 1, 4, false, 16};
constexpr TIntField TaxSystem{Fiscal, 1, 5};
constexpr TStrField User{Fiscal, 1, 7, false, 128};
constexpr TStrField Cashier{Fiscal, 1, 8, false, 64};
constexpr TStrField Address{Fiscal, 1, 9, false, 128};
constexpr TStrField OFDName{Fiscal, 1, 10, false, 64};
constexpr TStrField OFDUrl{Fiscal, 1, 11, false, 64};
constexpr TStrField OFDINN{Fiscal, 1, 12, false, 12};
constexpr TStrField TaxOfficeURL{Fiscal, 1, 13, false, 64};
// ФФД 1.05 and later.
constexpr TStrField PayPlace{Fiscal, 1, 14, true, 128};
constexpr TStrField SenderEmail{Fiscal, 1, 15, true, 64};
// Not a field on IsAltLayoutModel models, which take the agent kinds as a tag of the report.
constexpr TIntField Agent{Fiscal, 1, 16, true};
// ФФД 1.2: the conditions of use (the bits of tag 1290 the register does not take from its
// work mode).
constexpr TIntField UsageConditions{Fiscal, 1, 17, true};

constexpr TStrField OFDServer{OFD, 1, 1, false, 64};
constexpr TIntField OFDPort{OFD, 1, 2};

constexpr TStrField AutomatNumber{Automat, 1, 1, false, 20};

// The ФФД version code: table 10 on IsAltLayoutModel models, table 17 on the others, where
// field 3 is set to 2 together with a code above 0.
constexpr TIntField FFDVersionAlt{10, 1, 4};
constexpr TIntField FFDVersion{17, 1, 17};
constexpr TIntField FFDFormat{17, 1, 3};

// Wired addresses: 0 = address by DHCP, 1 = static; the DHCP state, 10 once an address has
// been obtained; then four addresses of four octets each, first octet first (NextField).
constexpr TIntField WiredStatic{Wired, 1, 1};
constexpr TIntField WiredDHCPState{Wired, 1, 2};
constexpr TIntField WiredAddress{Wired, 1, 3};
constexpr TIntField WiredGateway{Wired, 1, 7};
constexpr TIntField WiredMask{Wired, 1, 11};
constexpr TIntField WiredDNS{Wired, 1, 15};

// Link selection: field 3 set to 1 by every settings page; 1 for WiFi and 1 for RNDIS (0 for
// Ethernet in both).
constexpr TIntField LinkOFDExchange{Link, 1, 3};
constexpr TIntField LinkTCPPort{Link, 1, 4};
constexpr TIntField LinkWiFi{Link, 1, 6};
constexpr TStrField WiFiSSID{Link, 1, 7, false, 32};
constexpr TStrField WiFiPassword{Link, 1, 8, false, 64};
constexpr TIntField LinkRNDIS{Link, 1, 9};

// WiFi addresses: 0 = address by DHCP, 1 = static; the addresses as dotted text.
constexpr TIntField WiFiStatic{WiFi, 1, 1};
constexpr TStrField WiFiAddress{WiFi, 1, 2, false, 15};
constexpr TStrField WiFiMask{WiFi, 1, 3, false, 15};
constexpr TStrField WiFiGateway{WiFi, 1, 4, false, 15};
constexpr TStrField WiFiDNS{WiFi, 1, 5, false, 15};
} // namespace DeviceField

// Through Driver and the table access of untDriver.h; an optional field behaves as its comment
// above says, every other failure raises.
QString ReadField(const TStrField &AField);
int ReadField(const TIntField &AField);
void WriteField(const TStrField &AField, const QString &AValue);
void WriteField(const TIntField &AField, int AValue);
