#pragma once
// Files handed to the other system in the exchange mode: the device parameters, the
// registration report and the archive-closing report. Labelled lines in a fixed order,
// Windows-1251, CR LF after every line (see EncodeAnsiLines for control characters inside
// values and characters the code page cannot hold).

#include "files/TextFiles.h"
#include "registration/RegParams.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

struct TQ9KKTParamsRec
{
    QString FactoryCode;
    QString KKTSerial;
    QString KKTModel;
    QString FNSerial;
    QString FNModel;
    QString AutomatNumber;
};

// "1" or "0".
QString BoolToFileText(bool AFlag);
// The ACount lowest bits of AValue, highest first: (4, 8) gives "00000100".
QString BitsToFileText(int AValue, int ACount);
// AText with every character that cannot stand in a file name (control characters, path
// separators and the like) as "_".
QString FileNameSafe(const QString &AText);
// "78_" + serial + "_" + yymmdd_hhnn of the moment. Characters that cannot stand in a file
// name (path separators and the like) in the serial become "_".
QString ReportFileStem(const QString &ASerial, const QDateTime &ADateTime);

// Default names that the save dialogs offer.
QString KKTParamsFileName(const QString &AKKTSerial, const QDateTime &ANow);
QString RegReportFileName(const QString &AKKTSerial, const QDateTime &ARegDateTime);
QString CloseFNReportFileName(const QString &AKKTSerial, const QDateTime &ACloseDateTime);

// The lines of each file, in order.
QStringList KKTParamsFileLines(const TQ9KKTParamsRec &AParams);
QStringList CloseFNReportFileLines(const TQ9CloseFNRec &AParams);
QStringList RegReportFileLines(const TRegParams &AParams);

// Each replaces AFileName in one piece; raises with a Russian message on failure, leaving
// the old file as it was. Each gives the characters written as "?" (see EncodeAnsiLines).
TReplacedChars WriteKKTParamsFile(const TQ9KKTParamsRec &AParams, const QString &AFileName);
TReplacedChars WriteCloseFNReportFile(const TQ9CloseFNRec &AParams, const QString &AFileName);
TReplacedChars WriteRegReportFile(const TRegParams &AParams, const QString &AFileName);
