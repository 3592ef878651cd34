#pragma once
// The fiscal storage's life as the wizard shows it where it decides something: its serial
// number, phase and validity end, and the warnings of a storage near its end.

#include "device/OrmelLib_TLB.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The validity ends within this many days: time to think of a new storage.
constexpr int FNEndingDays = 30;

struct TFNLifeInfo
{
    QString Serial;
    TFNState State = TFNState::NotRegistered;
    QDate ValidUntil; // none when the storage reports no end
    int Flags = 0;    // FNWarning bits
};

// Serial number, phase and flags, validity end; every call checked. The caller disconnects.
TFNLifeInfo ReadFNLife();

// "не зарегистрирован", "зарегистрирован", "архив закрыт".
QString FNStateText(TFNState AState);

// Days from AToday to the last day of validity (below 0 when it has passed); a large number
// when no end is known.
int FNDaysLeft(const TFNLifeInfo &AInfo, const QDate &AToday);
bool FNValidityEnding(const TFNLifeInfo &AInfo, const QDate &AToday);

// What needs the engineer's attention, one text a reason: the validity ending within 30 days
// (or past), and each warning flag the storage reports.
QStringList FNWarningTexts(const TFNLifeInfo &AInfo, const QDate &AToday);

// "ФН <serial>: <phase>, действует до <date>", followed by the warnings.
QString FNLifeLine(const TFNLifeInfo &AInfo, const QDate &AToday);
