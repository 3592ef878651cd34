#include "ComDouble.h"

#include "ComTestObjects.h"
#include "device/WinDispatch.h"
#include "support/DispatchDouble.h"

#include <limits>

namespace {
// {3E8B5C71-0D24-4F6A-A1B9-6C7E2F40D913}
const CLSID ComDoubleClsid = {0x3e8b5c71, 0x0d24, 0x4f6a, {0xa1, 0xb9, 0x6c, 0x7e, 0x2f, 0x40, 0xd9, 0x13}};

std::atomic<int> ObjectsMade{0};

BSTR Bstr(const QString &AText)
{
    return AText.isEmpty() ? nullptr
                           : SysAllocStringLen(reinterpret_cast<const OLECHAR *>(AText.utf16()), UINT(AText.size()));
}

class TComDouble final : public TTestDispatch
{
public:
    TComDouble(bool AFreeThreaded, std::unique_ptr<TDispatchObject> AInner)
        : TTestDispatch(AFreeThreaded), FInner(std::move(AInner))
    {
    }

protected:
    std::optional<DISPID> FindName(const QString &AName) override
    {
        const std::optional<TDispatchId> Id = FInner->Find(AName);
        return Id ? std::optional<DISPID>(DISPID(*Id)) : std::nullopt;
    }

    HRESULT Answer(DISPID AId, WORD AFlags, const DISPPARAMS &AParams, VARIANT *AResult, EXCEPINFO *AInfo) override
    {
        TDispatchFailure Failure;
        bool Done = false;
        if (AFlags & DISPATCH_PROPERTYPUT) {
            if (AParams.cArgs != 1)
                return DISP_E_BADPARAMCOUNT;
            QVariant Value;
            QString Error;
            if (!VariantToValue(AParams.rgvarg[0], Value, Error))
                return DISP_E_TYPEMISMATCH;
            Done = FInner->Put(AId, Value, Failure);
        } else if (AFlags & DISPATCH_METHOD) {
            std::optional<qint32> Result;
            Done = FInner->Call(AId, Result, Failure);
            if (Done && AResult && Result) {
                AResult->vt = VT_I4;
                AResult->lVal = *Result;
            }
        } else if (AFlags & DISPATCH_PROPERTYGET) {
            QVariant Value;
            Done = FInner->Get(AId, Value, Failure);
            if (Done && AResult && !ValueToVariant(Value, *AResult))
                return DISP_E_TYPEMISMATCH;
        } else {
            return DISP_E_MEMBERNOTFOUND;
        }
        if (Done)
            return S_OK;
        // The driver's exception: an HRESULT as its status code, a code of the driver's own as wCode.
        if (AInfo) {
            *AInfo = EXCEPINFO{};
            if (Failure.Code < 0)
                AInfo->scode = Failure.Code;
            else if (Failure.Code > 0 && Failure.Code <= std::numeric_limits<WORD>::max())
                AInfo->wCode = WORD(Failure.Code);
            else
                AInfo->scode = E_FAIL;
            AInfo->bstrSource = Bstr(Failure.Source);
            AInfo->bstrDescription = Bstr(Failure.Description);
        }
        return DISP_E_EXCEPTION;
    }

private:
    std::unique_ptr<TDispatchObject> FInner;
};

} // namespace

const QString ComDoubleClass = QStringLiteral("{3E8B5C71-0D24-4F6A-A1B9-6C7E2F40D913}");

TDispatchCreator ComDoubleCreator(bool AFreeThreaded)
{
    return [AFreeThreaded](const QString &AClassName, QString &AError) -> std::unique_ptr<TDispatchObject> {
        // Registered in this apartment on its first creation here; the apartment's end takes the
        // registration with it (a thread-local pointer: destructors of thread-local objects do not
        // run for every kind of thread here).
        thread_local TTestClass *Registration = nullptr;
        if (!Registration) {
            Registration = new TTestClass(ComDoubleClsid, [AFreeThreaded](HRESULT &AFailure) {
                // The dispatch double refuses while the bench has no driver installed.
                QString Error;
                std::unique_ptr<TDispatchObject> Inner =
                    DispatchDoubleCreator({})(DispatchDoubleClass, Error);
                if (!Inner) {
                    AFailure = REGDB_E_CLASSNOTREG;
                    return static_cast<IUnknown *>(nullptr);
                }
                ++ObjectsMade;
                return static_cast<IUnknown *>(
                    static_cast<IDispatch *>(new TComDouble(AFreeThreaded, std::move(Inner))));
            });
        }
        return CreateSystemDispatchObject(AClassName, AError);
    };
}

int ComDoubleObjectsMade()
{
    return ObjectsMade.load();
}
