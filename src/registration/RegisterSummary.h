#pragma once
// The register in a few lines, one fact a line, as a service engineer reads them out on a
// support call: identity, firmware, fiscal storage, registration, ФФД, ОФД, unsent documents.

#include <QStringList>

// Reads the lines through Driver; the caller disconnects. A fact that cannot be read gets its
// line with the driver's message; a register that does not answer at all gives one line.
QStringList ReadRegisterSummary();
