#pragma once
// Template of the ОФД settings: an XML file (UTF-8, root "OFDParams") with the six values of
// the ОФД settings page, so that the operator's data need to be typed only once.

#include "registration/OFDFieldTable.h"

#include <QByteArray>
#include <QString>

// The six values as texts, exactly as the page's edits hold them.
struct TOFDTemplate
{
    QString OFDServer;
    QString OFDPort;
    QString OFDName;
    QString OFDUrl;
    QString INNOFD;
    QString TaxOfficeURL;

    // The value of one setting (OFDFieldTable: the element it is kept in).
    QString &Text(TOFDField AField);
    const QString &Text(TOFDField AField) const;
};

// Reads a template into AValues and gives true. A document whose root is not "OFDParams"
// gives false and leaves AValues unchanged; an element that is missing gives an empty value.
// Raises with a Russian message, AValues unchanged, when the file cannot be read (only a
// regular file of at most MaxTextFileSize bytes is), is not well-formed XML (with or without a
// byte order mark) or nests its elements deeper than a template does.
bool LoadOFDTemplate(const QString &AFileName, TOFDTemplate &AValues);
bool LoadOFDTemplateData(const QByteArray &AData, TOFDTemplate &AValues);

// Replaces the file by a template of the values, in one piece. Raises with a Russian
// message when a value holds a character that XML cannot carry or the file cannot be written.
void SaveOFDTemplate(const QString &AFileName, const TOFDTemplate &AValues);
QByteArray OFDTemplateData(const TOFDTemplate &AValues);
