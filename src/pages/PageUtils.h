#pragma once
// Pieces that several pages share: the link guard, the look of their labels and edits, the
// values they read from their controls and the kinds of file their dialogs offer.

#include "device/TextUtils.h"
#include "device/untDriver.h"
#include "files/TextFiles.h"

#include <QFont>
#include <QString>

#include <optional>

class QColor;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// An edit enabled with the window colour, or disabled with the button-face colour.
void SetEditEnabled(QWidget *AEdit, bool AEnable);

// Lets only the digits 0-9 into an edit (typed or pasted).
void SetDigitsOnly(QLineEdit *AEdit);

// After a file was written: tells the user which characters it could not hold and got as "?"
// (nothing when there were none).
void TellReplacedChars(const QString &AFileName, const TReplacedChars &AChars);

// The whole number in a text, none for a text that is no whole number.
std::optional<int> NumberOf(const QString &AText);
// The whole number typed into a field; a text that is none fails with a message that names the
// field: Поле "Порт": "7a" не является целым числом.
int NumberFromText(const QString &AText, const QString &AFieldName);
// Refuses the text of an edit that the register or the report files cannot hold, naming the
// field (AName) and the character (CheckStorableText).
void CheckStorableEdit(QLineEdit *AEdit, const QString &AName, bool ASecret = false);
// The same, and refuses a text longer than the register's field AField keeps (CheckFieldLength).
void CheckStorableEdit(QLineEdit *AEdit, const QString &AName, const TStrField &AField, bool ASecret = false);

// Bold Arial of the given pixel size.
QFont BoldArial(int APixelSize);
// The colour of a label's text.
void SetTextColor(QWidget *AWidget, const QColor &AColor);
// A page's message: a label centred and word-wrapped in AFont.
QLabel *MakeMessageLabel(QWidget *APage, const char *AName, const QFont &AFont, const QString &AText = QString());
// The text box "Memo" of a report: a fixed-width 9-point font, read-only lines as they stand.
QPlainTextEdit *MakeReportMemo(QWidget *APage);

// The value a page shows: the one already stored, else the register's (ARead).
template <typename TRead> QString StoredOr(const QString &AStored, TRead ARead)
{
    return AStored.isEmpty() ? ARead() : AStored;
}

// Refuses an empty edit: Введите значение "<AName>"!
void RequireValue(const QLineEdit *AEdit, const QString &AName);

// The TCP port of the register's network settings (Ethernet, WiFi, RNDIS pages), as
// NumberFromText with the field "Порт".
int PortFromText(const QString &AText);
// The port of a register reached over TCP: an empty edit asks for one, anything else as
// PortFromText.
int TCPPortFromText(const QString &AText);
// The port of the ОФД server: blanks around the number are allowed.
int OFDPortFromText(const QString &AText);

// The kinds of file the pages open and save: the dialog's filter and the extension that
// completes a name typed without one.
struct TFileKind
{
    QString Filter;
    QString Suffix;
};
extern const TFileKind TextFileKind;
extern const TFileKind XmlFileKind;
extern const TFileKind PdfFileKind;
// The open and the save dialog for a kind of file; an empty name when the user cancels.
QString ChooseFileToOpen(const QString &ATitle, const TFileKind &AKind);
QString ChooseFileToSave(const QString &ATitle, const TFileKind &AKind, const QString &ADefaultName);
