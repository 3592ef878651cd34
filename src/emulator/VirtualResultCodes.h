#pragma once
// Result codes of the virtual register: one table of every code with its Russian description
// and when the register gives it.

#include "device/OrmelLib_TLB.h"

#include <QList>
#include <QString>

namespace VirtualResult {
constexpr int Ok = 0;
constexpr int NoLink = -1;
constexpr int PortBusy = OrmelResultPortBusy;
constexpr int UnknownCommand = 1;
constexpr int FNWrongState = 2;
constexpr int FNExpired = 3;
constexpr int FNNoData = 8;
constexpr int FNNoDocument = OrmelResultNoDocument;
constexpr int FNBadTag = 16;
constexpr int FNBadINN = 17;
constexpr int FNBadRNM = 18;
constexpr int FNINNChanged = 20;
constexpr int FNReasonNeedsNewFN = 21;
constexpr int ShiftOpen = 22;
constexpr int DocumentOpen = 23;
constexpr int BadTaxSystem = 24;
constexpr int BadWorkMode = 25;
constexpr int NoUserName = 26;
constexpr int NoAddress = 27;
constexpr int NoPayPlace = 28;
constexpr int NoAutomatNumber = 29;
constexpr int FFDNotSupported = 30;
constexpr int BadParameter = 51;
constexpr int NotSupported = 55;
constexpr int SerialAlreadySet = 60;
constexpr int WrongPassword = 79;
constexpr int NoField = OrmelResultNoSuchField;
constexpr int NoTable = 94;
constexpr int BadRow = 95;
constexpr int BadValue = 96;
constexpr int ReadOnlyField = 97;
constexpr int PaperOut = 107;
constexpr int NoSerial = 115;
constexpr int RestartNeeded = 116;
constexpr int FNNoChangeReasons = 124;
constexpr int FNNoNewFNReason = 125;
constexpr int FNNoFFDReason = 127;
constexpr int FNBadConditions = 128;
constexpr int NoOFDINN = 130;
constexpr int FNBadOFDINN = 131;
constexpr int FNBadCashierINN = 132;
constexpr int AutonomousInternet = 133;
constexpr int FNFFDLowered = 134;
constexpr int DateBeforeLastDocument = 172;
} // namespace VirtualResult

struct TVirtualResultCode
{
    int Code = 0;
    QString Description; // what the register answers in ResultCodeDescription
    QString When;        // when it answers the code, as the README's table of codes says
};

// Every code the register gives but Ok: the link codes first, then the others in ascending order.
const QList<TVirtualResultCode> &VirtualResultTable();

// The Russian description of a result code; a generic text for a code not in the table.
QString VirtualCodeDescription(int ACode);

// The codes of the table, in its order.
QList<int> VirtualResultCodes();
