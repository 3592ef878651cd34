#pragma once
// The six ОФД settings of a registration, one row each: the page's edit and label, the name in
// the page's messages, the register's cell, the ОФД template's element and the registration
// record's value. The ОФД page, the template and the registration all go by this table.

#include "device/DeviceFields.h"
#include "registration/RegParams.h"

#include <QStringView>

#include <array>
#include <variant>

enum class TOFDField
{
    Server,
    Port,
    Name,
    Url,
    INN,
    TaxOfficeURL
};

struct TOFDFieldInfo
{
    TOFDField Field;
    const char *EditName;                    // the page's edit
    QStringView Label;                       // the page's label
    QStringView Title;                       // the value's name in the page's messages
    std::variant<TStrField, TIntField> Cell; // where the register keeps it
    QStringView Element;                     // the template's element
    QString TRegParams::*Text;               // the record's text; nullptr for the port
    bool ServerLink;                         // the server and port: used with the exchange with the ОФД on
};

// In the order of the page and the template, one row a TOFDField.
inline constexpr std::array<TOFDFieldInfo, 6> OFDFieldTable = {{
    {TOFDField::Server, "edtOFDServer", u"Сервер ОФД (URL):", u"Сервер ОФД", DeviceField::OFDServer, u"OFDServer",
     &TRegParams::OFDServer, true},
    {TOFDField::Port, "edtOFDPort", u"Порт сервера ОФД:", u"Порт сервера ОФД", DeviceField::OFDPort, u"OFDPort",
     nullptr, true},
    {TOFDField::Name, "edtOFDName", u"Имя ОФД:", u"Имя ОФД", DeviceField::OFDName, u"OFDName", &TRegParams::OFDName,
     false},
    {TOFDField::Url, "edtOFDUrl", u"URL ОФД:", u"URL ОФД", DeviceField::OFDUrl, u"OFDUrl", &TRegParams::OFDUrl, false},
    {TOFDField::INN, "edtINNOFD", u"ИНН ОФД:", u"ИНН ОФД", DeviceField::OFDINN, u"INNOFD", &TRegParams::OFDINN, false},
    {TOFDField::TaxOfficeURL, "edtTaxOfficeURL", u"URL налог. органа:", u"URL налог. органа", DeviceField::TaxOfficeURL,
     u"TaxOfficeURL", &TRegParams::TaxOfficeURL, false},
}};

inline const TOFDFieldInfo &OFDFieldInfo(TOFDField AField)
{
    return OFDFieldTable[size_t(AField)];
}
