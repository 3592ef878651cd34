#pragma once
// A driver object that writes every method call of the driver inside it to the session log
// (device/SessionLog.h): the method's own inputs (table, row and field, tag, model parameter,
// the value written), the other properties set since the previous call, the result code with
// its description, the duration and the outputs of the method, for example
//   [драйвер 1] WriteTable TableNumber=14 RowNumber=1 FieldNumber=2 ValueOfFieldString="7707083893"
//       -> 0 (Ошибок нет), 2 мс                                  (one line)
//   [драйвер 1] ReadModelParamValue ModelParamNumber=72 -> 0 (Ошибок нет), 1 мс; ModelParamValue=14
// The passwords and the WiFi password (table 21 field 8) appear as ***. CreateOrmel wraps every
// new driver object in one while the session log is open.

#include "device/OrmelLib_TLB.h"

#include <QList>
#include <QPair>

#include <memory>

class TLoggedOrmel : public TOrmel
{
public:
    explicit TLoggedOrmel(std::unique_ptr<TOrmel> AInner);
    ~TLoggedOrmel() override;

    TOrmel &Inner() { return *FInner; }

#define TLOGGED_ORMEL_PROPERTY(type, name, init) \
    type name() const override                   \
    {                                            \
        return FInner->name();                   \
    }                                            \
    void Set##name(const type &AValue) override  \
    {                                            \
        FInner->Set##name(AValue);               \
        NoteSet(#name, AValue);                  \
    }
    TORMEL_PROPERTIES(TLOGGED_ORMEL_PROPERTY)
#undef TLOGGED_ORMEL_PROPERTY

#define TLOGGED_ORMEL_METHOD(name)         \
    int name() override                    \
    {                                      \
        return Call(#name, &TOrmel::name); \
    }
    TORMEL_METHODS(TLOGGED_ORMEL_METHOD)
#undef TLOGGED_ORMEL_METHOD

private:
    template <class T> void NoteSet(const char *AName, const T &AValue)
    {
        NoteSetText(AName, ValueText(AValue));
    }
    void NoteSetText(const char *AName, const QString &AText);
    static QString ValueText(int AValue);
    static QString ValueText(bool AValue);
    static QString ValueText(const QString &AValue);
    static QString ValueText(const QDate &AValue);
    static QString ValueText(const QTime &AValue);
    static QString ValueText(const QVariant &AValue);
    // The value of a property by name, as the log shows it.
    QString PropertyText(const char *AName) const;
    // Whether AName's value is hidden in the log now (a password, the WiFi password's field).
    bool Secret(const char *AName) const;
    int Call(const char *AMethod, int (TOrmel::*AFunction)());

    std::unique_ptr<TOrmel> FInner;
    int FNumber;
    // The properties set since the last method call, in the order first set, with the last value.
    QList<QPair<const char *, QString>> FSet;
    // ValueOfFieldString or ValueOfFieldInteger, TagValueStr or TagValueInt: whichever of each
    // pair was set last; nullptr before.
    const char *FLastFieldValue = nullptr;
    const char *FLastTagValue = nullptr;
};
