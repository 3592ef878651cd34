#include "pages/PageUtils.h"

#include "device/TextUtils.h"

#include "base/Exceptions.h"
#include "core/Application.h"
#include "controller/untController.h"
#include "core/Dialogs.h"
#include "registration/RegCodes.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

void SetEditEnabled(QWidget *AEdit, bool AEnable)
{
    AEdit->setEnabled(AEnable);
    QPalette Palette = AEdit->palette();
    const QPalette &Standard = QApplication::palette();
    Palette.setColor(QPalette::Base, AEnable ? Standard.color(QPalette::Base) : Standard.color(QPalette::Button));
    AEdit->setPalette(Palette);
}

void CheckStorableEdit(QLineEdit *AEdit, const QString &AName, bool ASecret)
{
    try {
        CheckStorableText(AName, AEdit->text(), ASecret, true);
    } catch (const Exception &) {
        // After the box the field the message names has the focus, the character selected.
        const qsizetype Index = UnstorableCharIndex(AEdit->text());
        AEdit->setFocus();
        AEdit->setSelection(int(Index), AEdit->text().at(Index).isHighSurrogate() ? 2 : 1);
        throw;
    }
}

void CheckStorableEdit(QLineEdit *AEdit, const QString &AName, const TStrField &AField, bool ASecret)
{
    CheckStorableEdit(AEdit, AName, ASecret);
    try {
        CheckFieldLength(AName, AEdit->text(), AField);
    } catch (const Exception &) {
        AEdit->setFocus();
        throw;
    }
}

void SetDigitsOnly(QLineEdit *AEdit)
{
    AEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), AEdit));
}

void TellReplacedChars(const QString &AFileName, const TReplacedChars &AChars)
{
    if (!AChars.isEmpty())
        ShowInfoBox(ReplacedCharsNotice(AFileName, AChars));
}

std::optional<int> NumberOf(const QString &AText)
{
    bool Ok = false;
    const int Number = AText.toInt(&Ok);
    if (!Ok)
        return std::nullopt;
    return Number;
}

int NumberFromText(const QString &AText, const QString &AFieldName)
{
    const std::optional<int> Number = NumberOf(AText);
    if (!Number)
        throw Exception(QStringLiteral("Поле \"") + AFieldName + QStringLiteral("\": \"") + ElidedText(AText)
                        + QStringLiteral("\" не является целым числом"));
    return *Number;
}

QFont BoldArial(int APixelSize)
{
    QFont Font(FormFontFamily(QStringLiteral("Arial")));
    Font.setPixelSize(APixelSize);
    Font.setBold(true);
    return Font;
}

void SetTextColor(QWidget *AWidget, const QColor &AColor)
{
    QPalette Palette = AWidget->palette();
    Palette.setColor(QPalette::WindowText, AColor);
    AWidget->setPalette(Palette);
}

QLabel *MakeMessageLabel(QWidget *APage, const char *AName, const QFont &AFont, const QString &AText)
{
    auto *Label = new QLabel(AText, APage);
    Label->setObjectName(QLatin1String(AName));
    Label->setFont(AFont);
    Label->setWordWrap(true);
    Label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return Label;
}

QPlainTextEdit *MakeReportMemo(QWidget *APage)
{
    auto *Memo = new QPlainTextEdit(APage);
    Memo->setObjectName(QStringLiteral("Memo"));
    QFont Font(FormFontFamily(QStringLiteral("Courier New")));
    Font.setStyleHint(QFont::TypeWriter);
    Font.setPointSize(9);
    Memo->setFont(Font);
    Memo->setReadOnly(true);
    // Lines are printed as they stand, so they are shown unwrapped too.
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return Memo;
}

void RequireValue(const QLineEdit *AEdit, const QString &AName)
{
    if (AEdit->text().isEmpty())
        throw Exception(QStringLiteral("Введите значение \"") + AName + QStringLiteral("\"!"));
}

int PortFromText(const QString &AText)
{
    return NumberFromText(AText, QStringLiteral("Порт"));
}

int TCPPortFromText(const QString &AText)
{
    if (AText.isEmpty())
        throw Exception(QStringLiteral("Введите номер TCP-порта"));
    return PortFromText(AText);
}

int OFDPortFromText(const QString &AText)
{
    const std::optional<int> Port = NumberOf(AText.trimmed());
    if (!Port)
        throw Exception(QStringLiteral("Некорректный порт сервера ОФД \"") + AText
                        + QStringLiteral("\": введите целое число"));
    return *Port;
}

const TFileKind TextFileKind = {QStringLiteral("*.txt (*.txt);;*.* (*.*)"), QStringLiteral("txt")};
const TFileKind XmlFileKind = {QStringLiteral("*.xml (*.xml);;*.* (*.*)"), QStringLiteral("xml")};
const TFileKind PdfFileKind = {QStringLiteral("*.pdf (*.pdf);;*.* (*.*)"), QStringLiteral("pdf")};

QString ChooseFileToOpen(const QString &ATitle, const TFileKind &AKind)
{
    return Dialogs().OpenFileName(ATitle, AKind.Filter, QString(), AKind.Suffix);
}

QString ChooseFileToSave(const QString &ATitle, const TFileKind &AKind, const QString &ADefaultName)
{
    return Dialogs().SaveFileName(ATitle, AKind.Filter, ADefaultName, AKind.Suffix);
}
