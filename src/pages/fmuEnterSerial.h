#pragma once

#include "core/ParamPage.h"

class QLabel;
class QLineEdit;

// The factory serial number of a new register, written when the register has none yet.
class TfmEnterSerial : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmEnterSerial(QWidget *AParent = nullptr);

    void FormShow() override;
    void Next() override;

    // True when the register's serial number is set.
    bool IsSerialEntered();
    // Writes the entered number when the register has none.
    void WriteSerial();

    // The serial number in a text: the third ";"-separated field when there are at least three,
    // otherwise the whole text (a scanner may deliver "model;code;serial;...").
    static QString ExtractSerial(const QString &AText);
    // The fields of a ";"-separated text: blanks and control characters around a field are
    // skipped and end an unquoted field; a field in double quotes runs to the closing quote,
    // a doubled quote standing for one.
    static QStringList SplitFields(const QString &AText);
    // A serial number of zeros only, or an empty one, means none is set.
    static bool IsZeroSerial(const QString &ASerial);
    // Whether a typed character may enter the serial number edit.
    static bool IsSerialKeyAllowed(QChar AChar);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    QLabel *lblSerial = nullptr;
    QLineEdit *edtSerial = nullptr;
    QLabel *lblSerialEntered = nullptr;
};
