#pragma once
// An edit for an IPv4 address: four octets typed as dotted text, held as one 32-bit number with
// the first octet in the most significant byte.

#include <QLineEdit>
#include <QValidator>

#include <optional>

// Accepts up to four groups of at most three digits, each group at most 255, separated by dots;
// the text is acceptable once all four groups hold a number.
class TIPAddressValidator : public QValidator
{
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString &AInput, int &APos) const override;
};

class TIPAddressEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TIPAddressEdit(QWidget *AParent = nullptr);

    // The address; a group that is empty or missing counts as 0.
    quint32 Value() const;
    void SetValue(quint32 AValue);
    // The address as dotted text ("192.168.1.10").
    QString Text() const { return AddressToText(Value()); }
    // Shows a dotted address; text that is no address shows 0.0.0.0.
    void SetText(const QString &AText);

    static QString AddressToText(quint32 AValue);
    // The address of a complete dotted text, nothing for anything else.
    static std::optional<quint32> TextToAddress(const QString &AText);

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
    void focusOutEvent(QFocusEvent *AEvent) override;
};
