#pragma once
// Registration of the register: the parameters go into its tables, the fiscal storage
// builds the registration or re-registration report, and the result is read back.

#include "registration/RegParams.h"

#include <functional>

// Report kind given to the driver's ReportTypeInt.
enum TRegReportType : int
{
    rtFirstRegistration = 0,
    rtNewFN = 1,
    rtReregistration = 2,
};

TRegReportType RegReportType(const TRegParams &AParams);

// Writes AParams into the register and has the fiscal storage build the report. A failure
// while the report is open cancels the document and passes the same error on; a failure
// before it leaves what was already written in the register. The caller disconnects.
void WriteRegParams(const TRegParams &AParams);

// The ОФД settings of AParams into the register, in the order the registration writes them:
// the operator's fields of the fiscal table (name, website, ИНН, tax authority website), then
// AFiscalRest (the registration writes the fields that follow them in that table there), then
// the server and port when the register has the ОФД table. The caller disconnects.
void WriteOFDSettings(const TRegParams &AParams, const std::function<void()> &AFiscalRest = {});

// Fills AParams from the register's last fiscalization; the fields it does not read keep
// their values. Stops at the first failing call. The caller disconnects.
void ReadRegistrationResult(TRegParams &AParams);

// Fills AParams with the data of the archive-closing document after a successful closing. The
// reads run from number ADone on (0 at first) and count ADone up as each succeeds: after a
// failure AParams keeps what was read, and a repeated call goes on from the read that failed.
// AClosedBefore: the archive was closed already before (the closing was refused for that), so
// the closing document is looked up as the storage's last one; otherwise its number and fiscal
// sign are those the closing left in the driver. The caller disconnects.
void ReadCloseFNReport(TQ9CloseFNRec &AParams, bool AClosedBefore, int &ADone);
