#include "pages/IPAddressEdit.h"

#include <QKeyEvent>
#include <QStringList>

namespace {
// The groups of a dotted text, or nothing when it cannot become an address.
std::optional<QStringList> SplitGroups(const QString &AText)
{
    const QStringList Groups = AText.split(QLatin1Char('.'));
    if (Groups.size() > 4)
        return std::nullopt;
    for (const QString &Group : Groups) {
        if (Group.size() > 3)
            return std::nullopt;
        for (QChar C : Group)
            if (C < QLatin1Char('0') || C > QLatin1Char('9'))
                return std::nullopt;
        if (!Group.isEmpty() && Group.toInt() > 255)
            return std::nullopt;
    }
    return Groups;
}
} // namespace

QValidator::State TIPAddressValidator::validate(QString &AInput, int &APos) const
{
    Q_UNUSED(APos);
    const auto Groups = SplitGroups(AInput);
    if (!Groups)
        return Invalid;
    if (Groups->size() < 4)
        return Intermediate;
    for (const QString &Group : *Groups)
        if (Group.isEmpty())
            return Intermediate;
    return Acceptable;
}

TIPAddressEdit::TIPAddressEdit(QWidget *AParent) : QLineEdit(AParent)
{
    setValidator(new TIPAddressValidator(this));
    setMaxLength(15);
    SetValue(0);
}

quint32 TIPAddressEdit::Value() const
{
    const auto Groups = SplitGroups(text());
    if (!Groups)
        return 0;
    quint32 Result = 0;
    for (int I = 0; I < 4; ++I)
        Result = (Result << 8) | quint32(I < Groups->size() ? Groups->at(I).toUInt() : 0);
    return Result;
}

void TIPAddressEdit::SetValue(quint32 AValue)
{
    setText(AddressToText(AValue));
}

void TIPAddressEdit::SetText(const QString &AText)
{
    SetValue(TextToAddress(AText.trimmed()).value_or(0));
}

QString TIPAddressEdit::AddressToText(quint32 AValue)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg((AValue >> 24) & 0xFF)
        .arg((AValue >> 16) & 0xFF)
        .arg((AValue >> 8) & 0xFF)
        .arg(AValue & 0xFF);
}

std::optional<quint32> TIPAddressEdit::TextToAddress(const QString &AText)
{
    const auto Groups = SplitGroups(AText);
    if (!Groups || Groups->size() != 4)
        return std::nullopt;
    quint32 Result = 0;
    for (const QString &Group : *Groups) {
        if (Group.isEmpty())
            return std::nullopt;
        Result = (Result << 8) | Group.toUInt();
    }
    return Result;
}

void TIPAddressEdit::keyPressEvent(QKeyEvent *AEvent)
{
    // A fourth digit typed at the end of a full group starts the next group, as in the
    // four-field address controls users know.
    const QString Typed = AEvent->text();
    if (Typed.size() == 1 && Typed.at(0).isDigit() && !hasSelectedText() && cursorPosition() == text().size()) {
        const QStringList Groups = text().split(QLatin1Char('.'));
        if (Groups.size() < 4 && Groups.last().size() == 3)
            insert(QStringLiteral("."));
    }
    QLineEdit::keyPressEvent(AEvent);
}

void TIPAddressEdit::focusOutEvent(QFocusEvent *AEvent)
{
    // Show what the edit holds: missing groups as 0.
    if (text() != Text())
        SetValue(Value());
    QLineEdit::focusOutEvent(AEvent);
}
