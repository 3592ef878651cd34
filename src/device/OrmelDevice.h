#pragma once
// A driver object of its own (for a search on one port): every property and method goes to an
// inner driver made by the installed factory; Check turns a result code into an error.

#include "device/OrmelLib_TLB.h"

#include <memory>

class TOrmelDevice : public TOrmel
{
public:
    // Raises when no driver is installed.
    TOrmelDevice();
    ~TOrmelDevice() override;

    // Nothing for 0; otherwise raises "<code>, <ResultCodeDescription of this object>".
    void Check(int AResultCode);

    TOrmel &Inner() { return *FInner; }

#define TORMEL_DEVICE_PROPERTY(type, name, init) \
    type name() const override                   \
    {                                            \
        return FInner->name();                   \
    }                                            \
    void Set##name(const type &AValue) override  \
    {                                            \
        FInner->Set##name(AValue);               \
    }
    TORMEL_PROPERTIES(TORMEL_DEVICE_PROPERTY)
#undef TORMEL_DEVICE_PROPERTY

#define TORMEL_DEVICE_METHOD(name) \
    int name() override            \
    {                              \
        return FInner->name();     \
    }
    TORMEL_METHODS(TORMEL_DEVICE_METHOD)
#undef TORMEL_DEVICE_METHOD

private:
    std::unique_ptr<TOrmel> FInner;
};
