#pragma once
// COM objects of the Windows tests: an automation object whose answers a test decides, and the
// registration of a class in the calling thread's apartment (CoRegisterClassObject, no registry
// entry, so no administrator rights are needed).

#include <QString>

#include <atomic>
#include <functional>
#include <optional>

#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

// IDispatch with no type information: names come from FindName, calls go to Answer. When
// free-threaded it aggregates the free-threaded marshaler, so another apartment calls it on its own
// thread; otherwise such calls arrive on the creating thread, through its messages.
class TTestDispatch : public IDispatch
{
public:
    explicit TTestDispatch(bool AFreeThreaded)
    {
        if (AFreeThreaded)
            CoCreateFreeThreadedMarshaler(this, &FMarshaler);
    }
    virtual ~TTestDispatch()
    {
        if (FMarshaler)
            FMarshaler->Release();
    }
    TTestDispatch(const TTestDispatch &) = delete;
    TTestDispatch &operator=(const TTestDispatch &) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID AIid, void **AObject) override
    {
        if (AIid == IID_IUnknown || AIid == IID_IDispatch) {
            *AObject = static_cast<IDispatch *>(this);
            AddRef();
            return S_OK;
        }
        if (FMarshaler && AIid == IID_IMarshal)
            return FMarshaler->QueryInterface(AIid, AObject);
        *AObject = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++FReferences; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG Left = --FReferences;
        if (Left == 0)
            delete this;
        return Left;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *ACount) override
    {
        *ACount = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **AInfo) override
    {
        *AInfo = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *ANames, UINT ACount, LCID, DISPID *AIds) override
    {
        HRESULT Result = S_OK;
        for (UINT I = 0; I < ACount; ++I) {
            const std::optional<DISPID> Id = FindName(QString::fromWCharArray(ANames[I]));
            AIds[I] = Id ? *Id : DISPID_UNKNOWN;
            if (!Id)
                Result = DISP_E_UNKNOWNNAME;
        }
        return Result;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID AId, REFIID, LCID, WORD AFlags, DISPPARAMS *AParams, VARIANT *AResult,
                                     EXCEPINFO *AInfo, UINT *) override
    {
        LastThread = GetCurrentThreadId();
        return Answer(AId, AFlags, *AParams, AResult, AInfo);
    }

    // The thread of the last Invoke.
    std::atomic<DWORD> LastThread{0};

protected:
    virtual std::optional<DISPID> FindName(const QString &AName) = 0;
    virtual HRESULT Answer(DISPID AId, WORD AFlags, const DISPPARAMS &AParams, VARIANT *AResult, EXCEPINFO *AInfo) = 0;

private:
    std::atomic<ULONG> FReferences{1};
    IUnknown *FMarshaler = nullptr;
};

// A class object for one CLSID in the calling thread's apartment while this object lives.
// AMake gives a new object with one reference, or null with the failure in its argument.
class TTestClass : public IClassFactory
{
public:
    using TMake = std::function<IUnknown *(HRESULT &)>;
    TTestClass(const CLSID &AClsid, TMake AMake) : FMake(std::move(AMake))
    {
        Registered = SUCCEEDED(CoRegisterClassObject(AClsid, this, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &FCookie));
    }
    virtual ~TTestClass()
    {
        if (Registered)
            CoRevokeClassObject(FCookie);
    }
    TTestClass(const TTestClass &) = delete;
    TTestClass &operator=(const TTestClass &) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID AIid, void **AObject) override
    {
        if (AIid == IID_IUnknown || AIid == IID_IClassFactory) {
            *AObject = static_cast<IClassFactory *>(this);
            return S_OK;
        }
        *AObject = nullptr;
        return E_NOINTERFACE;
    }
    // The registration holds the only references that matter; this object outlives it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *AOuter, REFIID AIid, void **AObject) override
    {
        *AObject = nullptr;
        if (AOuter)
            return CLASS_E_NOAGGREGATION;
        HRESULT Failure = E_FAIL;
        IUnknown *Object = FMake(Failure);
        if (!Object)
            return Failure;
        const HRESULT Result = Object->QueryInterface(AIid, AObject);
        Object->Release();
        return Result;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

    bool Registered = false;

private:
    TMake FMake;
    DWORD FCookie = 0;
};

// Runs AWork on a thread of its own while this thread processes its messages (so that calls to
// objects of this apartment can arrive), and waits for it.
void RunOnOtherThread(const std::function<void()> &AWork);
