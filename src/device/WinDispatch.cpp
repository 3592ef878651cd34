// The system's creator on Windows: an installed automation class reached through IDispatch
// (late binding: GetIDsOfNames once a name, then Invoke).
#ifdef _WIN32

#include "device/WinDispatch.h"

#include "base/ComponentModel.h"
#include "base/Exceptions.h"
#include "device/DispatchSeam.h"

#include <QMetaType>

#include <limits>

#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

namespace {
// A VARIANT that clears itself.
struct TVariant
{
    VARIANT V;
    TVariant() { VariantInit(&V); }
    ~TVariant() { VariantClear(&V); }
    TVariant(const TVariant &) = delete;
    TVariant &operator=(const TVariant &) = delete;
};

QString FromBstr(BSTR AValue)
{
    // A null BSTR is the empty string.
    return AValue ? QString::fromWCharArray(AValue, int(SysStringLen(AValue))) : QStringLiteral("");
}

QString TakeBstr(BSTR &AValue)
{
    QString Result = FromBstr(AValue);
    SysFreeString(AValue);
    AValue = nullptr;
    return Result;
}

template <typename T> bool FitsInt32(T AValue)
{
    return AValue >= T(std::numeric_limits<qint32>::min()) && AValue <= T(std::numeric_limits<qint32>::max());
}

// The failure of a call that never reached the driver's own code, or one the system refused.
void SetSystemFailure(TDispatchFailure &AFailure, HRESULT ACode, const QString &AName = QString())
{
    AFailure.Code = qint32(ACode);
    AFailure.Source.clear();
    if (ACode == DISP_E_MEMBERNOTFOUND || ACode == DISP_E_UNKNOWNNAME)
        AFailure.Description =
            QStringLiteral("У объекта драйвера нет ") + (AName.isEmpty() ? QStringLiteral("такого имени") : AName);
    else
        AFailure.Description = SystemMessageText(ACode);
}

bool IsRegisteredIn32BitView(const QString &AKey)
{
    HKEY Key = nullptr;
    const std::wstring Path = AKey.toStdWString();
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, Path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &Key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(Key);
    return true;
}

QString GuidText(const CLSID &AClsid)
{
    wchar_t Text[64] = {};
    StringFromGUID2(AClsid, Text, 64);
    return QString::fromWCharArray(Text);
}

// The class known only to 32-bit programs: an in-process driver for 32-bit programs cannot load here.
QString BitnessHint(const QString &AClassName, const CLSID *AClsid)
{
#ifdef _WIN64
    const bool Only32 = AClsid ? IsRegisteredIn32BitView(QStringLiteral("CLSID\\") + GuidText(*AClsid))
                               : IsRegisteredIn32BitView(AClassName + QStringLiteral("\\CLSID"));
    if (Only32)
        return QStringLiteral(" Класс зарегистрирован только для 32-разрядных программ: 32-разрядный драйвер не "
                              "загружается в 64-разрядную программу. Запустите сервер драйвера вне процесса "
                              "(COM-сервер драйвера или суррогат DllHost) либо используйте 32-разрядную сборку "
                              "мастера.");
#else
    Q_UNUSED(AClassName);
    Q_UNUSED(AClsid);
#endif
    return QString();
}

QString CreationError(const QString &AClassName, HRESULT ACode, const CLSID *AClsid)
{
    const QString Name = QStringLiteral("«") + AClassName + QStringLiteral("»");
    QString Text;
    switch (ACode) {
    case REGDB_E_CLASSNOTREG:
    case CO_E_CLASSSTRING:
    case REGDB_E_READREGDB:
    case REGDB_E_KEYMISSING:
        Text = QStringLiteral("Класс драйвера ") + Name + QStringLiteral(" не зарегистрирован в системе.")
               + BitnessHint(AClassName, AClsid);
        break;
    case E_NOINTERFACE:
        Text = QStringLiteral("Объект класса ") + Name
               + QStringLiteral(" не поддерживает позднее связывание (IDispatch): это не драйвер автоматизации.");
        break;
    case CO_E_SERVER_EXEC_FAILURE:
    case CO_E_APPNOTFOUND:
    case CO_E_DLLNOTFOUND:
    case CO_E_ERRORINDLL:
    case __HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND):
    case __HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT):
        Text = QStringLiteral("Драйвер ") + Name + QStringLiteral(" зарегистрирован, но не запускается.")
               + BitnessHint(AClassName, AClsid);
        break;
    case CLASS_E_CLASSNOTAVAILABLE:
    case CLASS_E_NOAGGREGATION:
        Text = QStringLiteral("Драйвер ") + Name + QStringLiteral(" отказался создать объект.");
        break;
    default:
        Text = QStringLiteral("Не удалось создать объект драйвера ") + Name + u'.';
        break;
    }
    return Text + QStringLiteral(" ") + SystemMessageText(ACode);
}

IGlobalInterfaceTable *InterfaceTable()
{
    IGlobalInterfaceTable *Table = nullptr;
    if (FAILED(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IGlobalInterfaceTable, reinterpret_cast<void **>(&Table))))
        return nullptr;
    return Table;
}

// One driver object. It lives in the apartment of the thread that created it; a call from any
// other thread goes through the global interface table, which gives that thread a proxy (or the
// object itself, when it is free-threaded).
class TWinDispatchObject final : public TDispatchObject
{
public:
    TWinDispatchObject(IDispatch *AObject) : FHome(AObject), FHomeThread(GetCurrentThreadId())
    {
        FTable = InterfaceTable();
        if (FTable && FAILED(FTable->RegisterInterfaceInGlobal(FHome, IID_IDispatch, &FCookie)))
            FCookie = 0;
    }

    ~TWinDispatchObject() override
    {
        if (FTable) {
            if (FCookie)
                FTable->RevokeInterfaceFromGlobal(FCookie);
            FTable->Release();
        }
        FHome->Release();
    }

    std::optional<TDispatchId> Find(const QString &AName) override
    {
        TDispatchFailure Failure;
        IDispatch *Object = Acquire(Failure);
        if (!Object)
            return std::nullopt;
        std::wstring Name = AName.toStdWString();
        LPOLESTR Names[] = {Name.data()};
        DISPID Id = DISPID_UNKNOWN;
        const HRESULT Result = Object->GetIDsOfNames(IID_NULL, Names, 1, LOCALE_USER_DEFAULT, &Id);
        Object->Release();
        if (FAILED(Result))
            return std::nullopt;
        return TDispatchId(Id);
    }

    bool Get(TDispatchId AId, QVariant &AValue, TDispatchFailure &AFailure) override
    {
        TVariant Result;
        if (!Invoke(AId, DISPATCH_PROPERTYGET, nullptr, &Result.V, AFailure))
            return false;
        QString Error;
        if (!VariantToValue(Result.V, AValue, Error)) {
            AFailure = TDispatchFailure{qint32(DISP_E_TYPEMISMATCH), QString(), Error};
            return false;
        }
        return true;
    }

    bool Put(TDispatchId AId, const QVariant &AValue, TDispatchFailure &AFailure) override
    {
        TVariant Argument;
        if (!ValueToVariant(AValue, Argument.V)) {
            AFailure = TDispatchFailure{qint32(DISP_E_TYPEMISMATCH), QString(),
                                        QStringLiteral("Значение типа %1 не передаётся драйверу")
                                            .arg(QString::fromLatin1(AValue.typeName()))};
            return false;
        }
        return Invoke(AId, DISPATCH_PROPERTYPUT, &Argument.V, nullptr, AFailure);
    }

    bool Call(TDispatchId AId, std::optional<qint32> &AResult, TDispatchFailure &AFailure) override
    {
        TVariant Result;
        AResult.reset();
        if (!Invoke(AId, DISPATCH_METHOD, nullptr, &Result.V, AFailure))
            return false;
        QVariant Value;
        QString Error;
        if (VariantToValue(Result.V, Value, Error) && Value.typeId() == QMetaType::Int)
            AResult = Value.toInt();
        return true;
    }

private:
    // The object as the calling thread may use it, with a reference of its own; null, with the
    // reason, when this thread cannot reach it.
    IDispatch *Acquire(TDispatchFailure &AFailure)
    {
        if (GetCurrentThreadId() == FHomeThread) {
            FHome->AddRef();
            return FHome;
        }
        try {
            InitializeComponentModel();
        } catch (const Exception &E) {
            AFailure = TDispatchFailure{qint32(CO_E_NOTINITIALIZED), QString(), E.Message()};
            return nullptr;
        }
        IDispatch *Object = nullptr;
        const HRESULT Result = FTable && FCookie ? FTable->GetInterfaceFromGlobal(FCookie, IID_IDispatch,
                                                                                 reinterpret_cast<void **>(&Object))
                                                 : E_NOINTERFACE;
        if (FAILED(Result)) {
            SetSystemFailure(AFailure, Result);
            return nullptr;
        }
        return Object;
    }

    bool Invoke(TDispatchId AId, WORD AFlags, VARIANT *AArgument, VARIANT *AResult, TDispatchFailure &AFailure)
    {
        IDispatch *Object = Acquire(AFailure);
        if (!Object)
            return false;
        DISPID PutId = DISPID_PROPERTYPUT;
        DISPPARAMS Params{AArgument, AArgument && AFlags == DISPATCH_PROPERTYPUT ? &PutId : nullptr,
                          AArgument ? 1u : 0u, AArgument && AFlags == DISPATCH_PROPERTYPUT ? 1u : 0u};
        EXCEPINFO Info{};
        UINT ArgumentError = 0;
        const HRESULT Result =
            Object->Invoke(DISPID(AId), IID_NULL, LOCALE_USER_DEFAULT, AFlags, &Params, AResult, &Info, &ArgumentError);
        Object->Release();
        if (Result == DISP_E_EXCEPTION) {
            if (Info.pfnDeferredFillIn)
                Info.pfnDeferredFillIn(&Info);
            AFailure.Code = Info.scode ? qint32(Info.scode) : qint32(Info.wCode);
            AFailure.Source = TakeBstr(Info.bstrSource);
            AFailure.Description = TakeBstr(Info.bstrDescription);
            SysFreeString(Info.bstrHelpFile);
            if (AFailure.Description.isEmpty())
                AFailure.Description = Info.scode ? SystemMessageText(Info.scode)
                                                  : QStringLiteral("Исключение драйвера, код %1").arg(Info.wCode);
            return false;
        }
        if (FAILED(Result)) {
            SetSystemFailure(AFailure, Result);
            return false;
        }
        return true;
    }

    IDispatch *FHome;
    DWORD FHomeThread;
    IGlobalInterfaceTable *FTable = nullptr;
    DWORD FCookie = 0;
};
} // namespace

bool VariantToValue(const VARIANT &AVariant, QVariant &AValue, QString &AError)
{
    if (AVariant.vt & VT_BYREF) {
        TVariant Plain;
        if (FAILED(VariantCopyInd(&Plain.V, const_cast<VARIANT *>(&AVariant)))) {
            AError = QStringLiteral("Драйвер вернул ссылку, которую не удалось прочитать");
            return false;
        }
        return VariantToValue(Plain.V, AValue, AError);
    }
    auto Integer = [&](auto AInteger) {
        if (!FitsInt32(AInteger)) {
            AError = QStringLiteral("Драйвер вернул число %1 за пределами 32 разрядов").arg(AInteger);
            return false;
        }
        AValue = QVariant::fromValue(qint32(AInteger));
        return true;
    };
    switch (AVariant.vt) {
    case VT_EMPTY:
        AValue = QVariant();
        return true;
    case VT_I1:
        return Integer(qint64(AVariant.cVal));
    case VT_UI1:
        return Integer(qint64(AVariant.bVal));
    case VT_I2:
        return Integer(qint64(AVariant.iVal));
    case VT_UI2:
        return Integer(qint64(AVariant.uiVal));
    case VT_I4:
        return Integer(qint64(AVariant.lVal));
    case VT_INT:
        return Integer(qint64(AVariant.intVal));
    case VT_UI4:
        return Integer(qint64(AVariant.ulVal));
    case VT_UINT:
        return Integer(qint64(AVariant.uintVal));
    case VT_I8:
        return Integer(qint64(AVariant.llVal));
    case VT_UI8:
        if (AVariant.ullVal > quint64(std::numeric_limits<qint32>::max()))
            return Integer(std::numeric_limits<qint64>::max());
        return Integer(qint64(AVariant.ullVal));
    case VT_BOOL:
        AValue = QVariant(AVariant.boolVal != VARIANT_FALSE);
        return true;
    case VT_BSTR:
        AValue = QVariant(FromBstr(AVariant.bstrVal));
        return true;
    case VT_DATE:
        AValue = QVariant::fromValue(TOleDate{AVariant.date});
        return true;
    default:
        AError = QStringLiteral("Драйвер вернул значение неподдерживаемого типа (VARTYPE %1)").arg(AVariant.vt);
        return false;
    }
}

bool ValueToVariant(const QVariant &AValue, VARIANT &AVariant)
{
    VariantClear(&AVariant);
    if (!AValue.isValid())
        return true;
    if (AValue.metaType() == QMetaType::fromType<TOleDate>()) {
        AVariant.vt = VT_DATE;
        AVariant.date = AValue.value<TOleDate>().Days;
        return true;
    }
    switch (AValue.typeId()) {
    case QMetaType::Bool:
        AVariant.vt = VT_BOOL;
        AVariant.boolVal = AValue.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: {
        bool Ok = false;
        const qlonglong Value = AValue.toLongLong(&Ok);
        if (!Ok || !FitsInt32(Value))
            return false;
        AVariant.vt = VT_I4;
        AVariant.lVal = LONG(Value);
        return true;
    }
    case QMetaType::QString: {
        const QString Text = AValue.toString();
        AVariant.vt = VT_BSTR;
        AVariant.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR *>(Text.utf16()), UINT(Text.size()));
        return AVariant.bstrVal != nullptr;
    }
    default:
        return false;
    }
}

std::unique_ptr<TDispatchObject> CreateSystemDispatchObject(const QString &AClassName, QString &AError)
{
    const QString Name = AClassName.trimmed();
    if (Name.isEmpty()) {
        AError = QStringLiteral("Класс драйвера не задан");
        return nullptr;
    }
    try {
        InitializeComponentModel();
    } catch (const Exception &E) {
        AError = E.Message();
        return nullptr;
    }
    const std::wstring Text = Name.toStdWString();
    CLSID Clsid{};
    const bool ByClsid = Name.startsWith(u'{');
    HRESULT Result = ByClsid ? CLSIDFromString(Text.c_str(), &Clsid) : CLSIDFromProgID(Text.c_str(), &Clsid);
    if (FAILED(Result)) {
        if (ByClsid && Result != REGDB_E_CLASSNOTREG)
            AError = QStringLiteral("Неверный идентификатор класса драйвера «") + Name
                     + QStringLiteral("»: нужен вид {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}");
        else
            AError = CreationError(Name, ByClsid ? Result : REGDB_E_CLASSNOTREG, nullptr);
        return nullptr;
    }
    IDispatch *Object = nullptr;
    // A driver may be an in-process library or a server of its own (also the way a 32-bit driver
    // reaches a 64-bit program).
    Result = CoCreateInstance(Clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                              reinterpret_cast<void **>(&Object));
    if (FAILED(Result) || !Object) {
        AError = CreationError(Name, FAILED(Result) ? Result : E_NOINTERFACE, &Clsid);
        return nullptr;
    }
    return std::make_unique<TWinDispatchObject>(Object);
}

#endif
