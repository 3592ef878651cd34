#pragma once
// The registration parameters of one run: what the pages or the parameter file gave, and
// after the registration what the register reports back.

#include <QDateTime>
#include <QString>

#include <cstdint>

// Value of a code or flag byte that nothing has chosen yet.
constexpr uint8_t NotChosen = 255;

struct TRegParams
{
    bool FirstTime = false;
    bool OFDEnabled = false;
    bool NewFN = false;
    QString INN;
    QString RNM;
    QString User;
    QString Cashier;
    QString Address;
    uint8_t TaxSystem = 0;
    uint8_t Agent = 0;
    uint8_t WorkMode = 0;
    QString AutomatNumber;
    int32_t ReasonCode = 0;
    int32_t FFD = 0;
    QString TaxOfficeURL;
    QString SenderEmail;
    QString PayPlace;
    QString OFDName;
    QString OFDUrl;
    QString OFDINN;
    QString OFDServer;
    int32_t OFDPort = 0;
    QString CashierINN;
    int32_t DocType = 0;
    bool PrinterInAutomat = false;
    QString FNSerial;
    QString KKTSerial;
    QDateTime DateTime;
    int32_t DocNumber = 0;
    QString FiscalSign;
    QString VersionKKT;
};
