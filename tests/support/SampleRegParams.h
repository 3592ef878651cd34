#pragma once
// The one sample registration record of the tests: what the pages gather for a first
// registration with the ОФД, and the same after the registration with what the register reports
// back. A test changes only the fields it is about.

#include "support/BenchData.h"

#include "registration/RegParams.h"

#include <QDateTime>
#include <QString>

// The factory serial number the tests give a register that has none.
inline const QString SampleKKTSerial = QStringLiteral("0012345678");

// The sample for the register with the serial number ASerial: its registration number fits
// ValidINN and that serial number (0000000001010091 for SampleKKTSerial).
inline TRegParams SampleRegParams(const QString &ASerial = SampleKKTSerial)
{
    TRegParams P;
    P.FirstTime = true;
    P.OFDEnabled = true;
    P.INN = ValidINN;
    P.RNM = ValidRNM(QStringLiteral("1"), P.INN, ASerial);
    P.User = QStringLiteral("ООО \"Ромашка\"");
    P.Cashier = QStringLiteral("Старший кассир Иванова Мария Петровна");
    P.Address = QStringLiteral("г. Москва, ул. Ленина, д. 1");
    P.TaxSystem = 0b101; // ОСН, УСН доход минус расход
    P.Agent = 0b100;     // платежный агент
    P.WorkMode = 0b100;  // automatic, so with an automat number
    P.AutomatNumber = QStringLiteral("A-7");
    P.ReasonCode = 3;
    P.FFD = 2;
    P.TaxOfficeURL = QStringLiteral("www.nalog.gov.ru");
    P.SenderEmail = QStringLiteral("kassa@example.ru");
    P.PayPlace = QStringLiteral("Торговый зал №2");
    P.OFDName = QStringLiteral("ОФД-Тест");
    P.OFDUrl = QStringLiteral("ofd.example.ru");
    P.OFDINN = QStringLiteral("7736207543");
    P.OFDServer = QStringLiteral("k.ofd.example.ru");
    P.OFDPort = 7777;
    P.CashierINN = QStringLiteral("500100732259");
    return P;
}

// The sample after its registration: the report's document as the register gives it back.
inline TRegParams SampleRegistered(const QString &ASerial = SampleKKTSerial)
{
    TRegParams P = SampleRegParams(ASerial);
    P.DocType = 1;
    P.KKTSerial = ASerial;
    P.FNSerial = QStringLiteral("9999078900001234");
    P.DateTime = QDateTime(QDate(2019, 1, 9), QTime(8, 5, 0));
    P.DocNumber = 1;
    P.FiscalSign = QStringLiteral("2857395514");
    P.VersionKKT = QStringLiteral("001");
    return P;
}
