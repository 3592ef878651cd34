#pragma once
// Result codes of the virtual register: one table of every code with its Russian description
// and when the register gives it.

#include "device/OrmelLib_TLB.h"

#include <QList>
#include <QString>

namespace VirtualResult {
constexpr int Ok = 0;

// The link (VirtualLink.cpp).
constexpr int NoLink = -1;
constexpr int PortBusy = OrmelResultPortBusy;

// Any command (VirtualCommandFrame.cpp), its parameters, the serial number (VirtualRegister.cpp).
constexpr int UnknownCommand = 1;
constexpr int DocumentOpen = 23;
constexpr int WrongPassword = 79;
constexpr int BadParameter = 51;
constexpr int NotSupported = 55;
constexpr int SerialAlreadySet = 60;

// The tables (VirtualTables.cpp) and the printer (VirtualPrinter.cpp).
constexpr int NoField = OrmelResultNoSuchField;
constexpr int NoTable = 94;
constexpr int BadRow = 95;
constexpr int BadValue = 96;
constexpr int ReadOnlyField = 97;
constexpr int PaperOut = 107;

// The fiscal storage: its state, documents and clock (VirtualFiscalStorage.cpp).
constexpr int FNWrongState = 2;
constexpr int FNExpired = 3;
constexpr int FNNoData = 8;
constexpr int FNNoDocument = OrmelResultNoDocument;
constexpr int FNBadTag = 16;
constexpr int ShiftOpen = 22;
constexpr int NoSerial = 115;
constexpr int RestartNeeded = 116;
constexpr int DateBeforeLastDocument = 172;

// The data of a registration report.
constexpr int FNBadINN = 17;
constexpr int FNBadRNM = 18;
constexpr int FNINNChanged = 20;
constexpr int FNReasonNeedsNewFN = 21;
constexpr int BadTaxSystem = 24;
constexpr int BadWorkMode = 25;
constexpr int NoUserName = 26;
constexpr int NoAddress = 27;
constexpr int NoPayPlace = 28;

// The data of a registration report: the automat, the ФФД, the ОФД and the cashier.
constexpr int NoAutomatNumber = 29;
constexpr int FFDNotSupported = 30;
constexpr int FNFFDLowered = 134;
constexpr int NoOFDINN = 130;
constexpr int FNBadOFDINN = 131;
constexpr int FNBadCashierINN = 132;
constexpr int AutonomousInternet = 133;

// The formats 1.1 and 1.2: the reasons of a re-registration and the conditions of use.
constexpr int FNNoChangeReasons = 124;
constexpr int FNNoNewFNReason = 125;
constexpr int FNNoFFDReason = 127;
constexpr int FNBadConditions = 128;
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
