#pragma once
// The fiscal storage of the virtual register: its documents, state and life.

#include "device/OrmelLib_TLB.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// A fiscal document kept by the fiscal storage.
struct TVirtualDocument
{
    enum TKind
    {
        Registration,
        Reregistration,
        CloseArchive
    };
    int Number = 0;
    TKind Kind = Registration;
    QDateTime DateTime;
    QString FiscalSign;
    // registration documents
    int ReportType = 0;
    QString INN;
    QString RNM;
    int TaxType = 0;
    int WorkMode = 0;
    int ReasonCode = 0;
    int FFD = -1;             // the ФФД code the register was in; -1 when not known
    QMap<int, QVariant> Tags; // tags sent with the report: number -> integer or string
};

struct TVirtualFiscalStorage
{
    QString Serial;
    QString Version;
    TFNState State = TFNState::NotRegistered;
    int LastDocument = 0; // number of the last document
    int Shift = 0;        // shift number
    bool ShiftOpen = false;
    int Unsent = 0; // documents not yet sent to the ОФД
    QList<TVirtualDocument> Documents;
    bool ReportOpen = false; // FNBeginRegistrationReport called, report not built yet
    QMap<int, QVariant> PendingTags;
    // The storage's life.
    QDate ValidUntil;      // validity end date; none: no end
    QDateTime FirstUnsent; // the first document not yet sent to the ОФД; none when all sent
    bool UrgentReplacement = false;
    bool MemoryNearlyFull = false;
};

// The flags (FNWarning, in the driver interface) the storage reports at ANow.
int VirtualFNWarningFlags(const TVirtualFiscalStorage &AFN, const QDateTime &ANow);
