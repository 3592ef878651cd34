#pragma once
// The installed driver reached by name: a TOrmel that passes every property get, property put
// and method call on to an automation object through the dispatch seam. It makes no driver call
// of its own, so the register sees exactly the calls the wizard makes. Nothing it meets throws
// past it: a failed call comes back as the result -1 with the reason in ResultCodeDescription.

#include "device/DispatchSeam.h"
#include "device/OrmelLib_TLB.h"

#include <QList>

class TComOrmel : public TOrmel
{
public:
    // Looks every listed name up once. Null, with the missing names in AError, when the object
    // lacks any of them: an object that cannot do every step must not start one.
    static std::unique_ptr<TComOrmel> Create(std::unique_ptr<TDispatchObject> AObject, QString &AError);
    ~TComOrmel() override;

#define COM_ORMEL_PROPERTY(type, name, init) \
    type name() const override;              \
    void Set##name(const type &AValue) override;
    TORMEL_PROPERTIES(COM_ORMEL_PROPERTY)
#undef COM_ORMEL_PROPERTY

#define COM_ORMEL_METHOD(name) int name() override;
    TORMEL_METHODS(COM_ORMEL_METHOD)
#undef COM_ORMEL_METHOD

private:
    enum TName : int;
    explicit TComOrmel(std::unique_ptr<TDispatchObject> AObject);

    // A property read as the seam gives it. On a failure false: the getter gives the list's
    // initial value, and ResultCode/ResultCodeDescription report the failure until the next method.
    bool GetValue(TName AName, const char *AText, QVariant &AValue) const;
    void PutValue(TName AName, const char *AText, const QVariant &AValue);
    int CallMethod(TName AName, const char *AText);
    // Makes ResultCode -1 and ResultCodeDescription AText until the next method reaches the driver.
    void Fail(const QString &AText) const;

    std::unique_ptr<TDispatchObject> FObject;
    QList<TDispatchId> FIds;
    // A failure the driver's own ResultCode and ResultCodeDescription do not know of.
    mutable bool FFailed = false;
    mutable QString FFailure;
    // A put the driver refused: the next method does not run on a setting that never arrived.
    QString FRefusedPut;
};

// The text a failure of the seam comes with: its description, else its code; and its source.
QString DispatchFailureText(const TDispatchFailure &AFailure);

// The factory of SetOrmelFactory for the driver class AClassName, made with ACreator. It raises
// with the reason (Russian) when no class is set, the class cannot be created or lacks a listed
// name: CreateOrmel then fails as with no driver installed.
TOrmelFactory ComOrmelFactory(TDispatchCreator ACreator, const QString &AClassName);
