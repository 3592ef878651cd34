#pragma once
// The registration parameters of one run: what the pages or the parameter file gave, and
// after the registration what the register reports back.

#include <QDateTime>
#include <QString>

#include <cstdint>

// Value of a code or flag byte that nothing has chosen yet.
constexpr uint8_t NotChosen = 255;
// The same for the 32-bit sets of ФФД 1.1 and 1.2 (no real set has every bit).
constexpr uint32_t NotChosenBits = 0xFFFFFFFF;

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
    // ФФД 1.2: the conditions of use the user chose (bits of tag 1290; RegCodes.h).
    uint32_t UsageConditions = 0;
    // ФФД 1.1 and 1.2: the reasons of a re-registration (bits of tag 1205), in place of
    // ReasonCode.
    uint32_t ChangeReasons = 0;
};

// The data of an archive-closing document, as the register gives them after the closing
// (ReadCloseFNReport) and the archive-closing report file holds them.
struct TQ9CloseFNRec
{
    QString UserName;
    QString Address;
    QString PayPlace;
    QString INN;
    QString RNM;
    QString KKTSerial;
    int32_t FFD = 0;
    int32_t SessionNumber = 0;
    QString Cashier;
    QString CashierINN;
    QString FNSerial;
    QDateTime DateTime;
    int32_t DocNumber = 0;
    QString FiscalSign;
};
