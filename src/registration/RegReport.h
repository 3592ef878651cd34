#pragma once
// The registration data as text lines (preview before the registration, report after it),
// the printer's line width, and printing the lines on the register.

#include "registration/RegParams.h"
#include "registration/slip.h"

#include <QDateTime>
#include <QStringList>

// Appends the lines of the registration data to ASlip (it is not cleared first); with
// AWithDocument the title and the document data come first. No driver call.
void FillRegistrationReport(TSlip &ASlip, const TRegParams &AParams, bool AWithDocument);

// Date and time in the user's locale format, as the report shows them.
QString ReportDateTimeText(const QDateTime &ADateTime);

// Characters in a printed line of font AFontType; 40 when the register reports a character
// width of 0. Gives 0 when the print width is below one character.
int GetCharsPerLine(int AFontType);

// Prints the lines on the register as they stand, feeds 8 lines and cuts the tape when the
// model has a cutter; the driver is disconnected afterwards, also on failure. A line that
// fails to print does not stop the others.
void PrintReceiptLines(const QStringList &ALines);
