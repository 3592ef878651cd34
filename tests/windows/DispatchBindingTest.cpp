// The binding of the dispatch seam over IDispatch: creation by ProgID or CLSID, the values in
// both directions, the failures with the exception information, calls from another thread.
#include "ComTestObjects.h"

#include "base/ComponentModel.h"
#include "device/DispatchSeam.h"
#include "device/WinDispatch.h"

#include <QDate>
#include <QTime>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <thread>

namespace {
// {6D1A0F3E-52B7-4C19-9E0A-3B5F7C2D8E41}
const CLSID ScriptedClsid = {0x6d1a0f3e, 0x52b7, 0x4c19, {0x9e, 0x0a, 0x3b, 0x5f, 0x7c, 0x2d, 0x8e, 0x41}};
const QString ScriptedClass = QStringLiteral("{6D1A0F3E-52B7-4C19-9E0A-3B5F7C2D8E41}");
// {6D1A0F3E-52B7-4C19-9E0A-3B5F7C2D8E42}: never registered.
const QString UnknownClass = QStringLiteral("{6D1A0F3E-52B7-4C19-9E0A-3B5F7C2D8E42}");
// {6D1A0F3E-52B7-4C19-9E0A-3B5F7C2D8E43}: registered for 32-bit programs only, by its own test
// (a class of its own, so that a test of the unknown class running beside it sees none).
const QString Only32BitClass = QStringLiteral("{6D1A0F3E-52B7-4C19-9E0A-3B5F7C2D8E43}");

// What one member answers: a value, or a failure with or without the exception information.
struct TAnswer
{
    VARIANT Value{};
    HRESULT Result = S_OK;
    bool Exception = false;
    SCODE Scode = 0;
    WORD WCode = 0;
    QString Source;
    QString Description;
    bool Deferred = false; // the description comes only through pfnDeferredFillIn
};

QString DeferredDescription()
{
    return QStringLiteral("Описание, заполненное позже");
}

HRESULT STDAPICALLTYPE FillInLater(EXCEPINFO *AInfo)
{
    const std::wstring Text = DeferredDescription().toStdWString();
    AInfo->bstrDescription = SysAllocString(Text.c_str());
    AInfo->pfnDeferredFillIn = nullptr;
    return S_OK;
}

// An automation object whose members and answers the test sets; it records what reached it.
class TScriptedDispatch : public TTestDispatch
{
public:
    using TTestDispatch::TTestDispatch;
    ~TScriptedDispatch() override
    {
        for (auto &[Id, Answer] : Answers)
            VariantClear(&Answer.Value);
        VariantClear(&LastArgument);
    }

    std::map<QString, DISPID> Names;
    std::map<DISPID, TAnswer> Answers;
    WORD LastFlags = 0;
    UINT LastArgumentCount = 0;
    UINT LastNamedCount = 0;
    DISPID LastNamed = 0;
    VARIANT LastArgument{};
    int Invocations = 0;

protected:
    std::optional<DISPID> FindName(const QString &AName) override
    {
        const auto Found = Names.find(AName);
        return Found == Names.end() ? std::nullopt : std::optional<DISPID>(Found->second);
    }
    HRESULT Answer(DISPID AId, WORD AFlags, const DISPPARAMS &AParams, VARIANT *AResult, EXCEPINFO *AInfo) override
    {
        ++Invocations;
        LastFlags = AFlags;
        LastArgumentCount = AParams.cArgs;
        LastNamedCount = AParams.cNamedArgs;
        LastNamed = AParams.cNamedArgs ? AParams.rgdispidNamedArgs[0] : 0;
        VariantClear(&LastArgument);
        if (AParams.cArgs)
            VariantCopy(&LastArgument, &AParams.rgvarg[0]);
        const auto Found = Answers.find(AId);
        if (Found == Answers.end())
            return DISP_E_MEMBERNOTFOUND;
        const TAnswer &A = Found->second;
        if (A.Exception) {
            *AInfo = EXCEPINFO{};
            AInfo->scode = A.Scode;
            AInfo->wCode = A.WCode;
            const std::wstring Source = A.Source.toStdWString();
            AInfo->bstrSource = A.Source.isEmpty() ? nullptr : SysAllocString(Source.c_str());
            if (A.Deferred) {
                AInfo->pfnDeferredFillIn = &FillInLater;
            } else if (!A.Description.isEmpty()) {
                const std::wstring Description = A.Description.toStdWString();
                AInfo->bstrDescription = SysAllocString(Description.c_str());
            }
            return DISP_E_EXCEPTION;
        }
        if (FAILED(A.Result))
            return A.Result;
        if (AResult)
            VariantCopy(AResult, const_cast<VARIANT *>(&A.Value));
        return S_OK;
    }
};

VARIANT Variant(VARTYPE AType, const std::function<void(VARIANT &)> &ASet = {})
{
    VARIANT V;
    VariantInit(&V);
    V.vt = AType;
    if (ASet)
        ASet(V);
    return V;
}

class TDispatchBinding : public testing::Test
{
protected:
    void SetUp() override
    {
        InitializeComponentModel();
        Class = std::make_unique<TTestClass>(ScriptedClsid, [this](HRESULT &AFailure) -> IUnknown * {
            if (Refusal != S_OK) {
                AFailure = Refusal;
                return nullptr;
            }
            Scripted = new TScriptedDispatch(FreeThreaded);
            Scripted->Names = {{QStringLiteral("Value"), 7}, {QStringLiteral("Run"), 9}};
            Scripted->AddRef(); // the test's own reference
            return static_cast<IDispatch *>(Scripted);
        });
        ASSERT_TRUE(Class->Registered);
    }
    void TearDown() override
    {
        Object.reset();
        if (Scripted)
            Scripted->Release();
        Class.reset();
    }

    // The object made through the system's creator, as the adapter makes it.
    TDispatchObject &Created()
    {
        QString Error;
        Object = CreateSystemDispatchObject(ScriptedClass, Error);
        EXPECT_TRUE(Object) << Error.toStdString();
        EXPECT_TRUE(Scripted);
        return *Object;
    }

    void Answer(DISPID AId, TAnswer AAnswer) { Scripted->Answers[AId] = std::move(AAnswer); }

    std::unique_ptr<TTestClass> Class;
    TScriptedDispatch *Scripted = nullptr;
    std::unique_ptr<TDispatchObject> Object;
    bool FreeThreaded = false;
    HRESULT Refusal = S_OK;
};

TEST_F(TDispatchBinding, PropertyValuesArriveAsTheSeamCarriesThem)
{
    TDispatchObject &D = Created();
    ASSERT_EQ(D.Find(QStringLiteral("Value")), std::optional<TDispatchId>(7));
    struct TCase
    {
        const char *Name;
        VARIANT Value;
        QVariant Expected;
    };
    const TCase Cases[] = {
        {"VT_I4", Variant(VT_I4, [](VARIANT &V) { V.lVal = -7; }), QVariant(qint32(-7))},
        {"VT_I4 max", Variant(VT_I4, [](VARIANT &V) { V.lVal = 2147483647; }), QVariant(qint32(2147483647))},
        {"VT_I2", Variant(VT_I2, [](VARIANT &V) { V.iVal = -300; }), QVariant(qint32(-300))},
        {"VT_UI1", Variant(VT_UI1, [](VARIANT &V) { V.bVal = 200; }), QVariant(qint32(200))},
        {"VT_I1", Variant(VT_I1, [](VARIANT &V) { V.cVal = -5; }), QVariant(qint32(-5))},
        {"VT_UI2", Variant(VT_UI2, [](VARIANT &V) { V.uiVal = 65535; }), QVariant(qint32(65535))},
        {"VT_UI4", Variant(VT_UI4, [](VARIANT &V) { V.ulVal = 4000000; }), QVariant(qint32(4000000))},
        {"VT_INT", Variant(VT_INT, [](VARIANT &V) { V.intVal = 12; }), QVariant(qint32(12))},
        {"VT_I8 small", Variant(VT_I8, [](VARIANT &V) { V.llVal = -123; }), QVariant(qint32(-123))},
        {"VT_BOOL true", Variant(VT_BOOL, [](VARIANT &V) { V.boolVal = VARIANT_TRUE; }), QVariant(true)},
        {"VT_BOOL 1 is true", Variant(VT_BOOL, [](VARIANT &V) { V.boolVal = 1; }), QVariant(true)},
        {"VT_BOOL false", Variant(VT_BOOL, [](VARIANT &V) { V.boolVal = VARIANT_FALSE; }), QVariant(false)},
        {"VT_BSTR", Variant(VT_BSTR, [](VARIANT &V) { V.bstrVal = SysAllocString(L"Кассир Иванов"); }),
         QVariant(QStringLiteral("Кассир Иванов"))},
        {"VT_BSTR null", Variant(VT_BSTR, [](VARIANT &V) { V.bstrVal = nullptr; }), QVariant(QStringLiteral(""))},
        {"VT_BSTR empty", Variant(VT_BSTR, [](VARIANT &V) { V.bstrVal = SysAllocString(L""); }),
         QVariant(QStringLiteral(""))},
        {"VT_BSTR with a zero inside",
         Variant(VT_BSTR, [](VARIANT &V) { V.bstrVal = SysAllocStringLen(L"a\0b", 3); }),
         QVariant(QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")))},
        {"VT_DATE", Variant(VT_DATE, [](VARIANT &V) { V.date = 45281.588298611; }),
         QVariant::fromValue(TOleDate{45281.588298611})},
        {"VT_DATE before 1900", Variant(VT_DATE, [](VARIANT &V) { V.date = -1.25; }),
         QVariant::fromValue(TOleDate{-1.25})},
        {"VT_EMPTY", Variant(VT_EMPTY), QVariant()},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        TAnswer A;
        A.Value = C.Value;
        Answer(7, A);
        QVariant Value(QStringLiteral("unchanged"));
        TDispatchFailure Failure;
        ASSERT_TRUE(D.Get(7, Value, Failure)) << Failure.Description.toStdString();
        EXPECT_EQ(Scripted->LastFlags, DISPATCH_PROPERTYGET);
        EXPECT_EQ(Scripted->LastArgumentCount, 0u);
        EXPECT_EQ(Value.metaType(), C.Expected.metaType());
        EXPECT_EQ(Value, C.Expected);
        if (C.Expected.typeId() == QMetaType::QString) {
            EXPECT_FALSE(Value.toString().isNull());
        }
    }
}

TEST_F(TDispatchBinding, ValuesTheSeamDoesNotCarryAreFailuresNamingTheKind)
{
    TDispatchObject &D = Created();
    struct TCase
    {
        const char *Name;
        VARIANT Value;
    };
    const TCase Cases[] = {
        {"VT_UI4 beyond 31 bits", Variant(VT_UI4, [](VARIANT &V) { V.ulVal = 4000000000u; })},
        {"VT_I8 beyond 32 bits", Variant(VT_I8, [](VARIANT &V) { V.llVal = 1LL << 40; })},
        {"VT_UI8 beyond 32 bits", Variant(VT_UI8, [](VARIANT &V) { V.ullVal = ~0ULL; })},
        {"VT_R8", Variant(VT_R8, [](VARIANT &V) { V.dblVal = 1.5; })},
        {"VT_CY", Variant(VT_CY, [](VARIANT &V) { V.cyVal.int64 = 15000; })},
        {"VT_NULL", Variant(VT_NULL)},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        TAnswer A;
        A.Value = C.Value;
        Answer(7, A);
        QVariant Value;
        TDispatchFailure Failure;
        EXPECT_FALSE(D.Get(7, Value, Failure));
        EXPECT_EQ(Failure.Code, qint32(DISP_E_TYPEMISMATCH));
        EXPECT_FALSE(Failure.Description.isEmpty());
        EXPECT_TRUE(Failure.Description.startsWith(QStringLiteral("Драйвер вернул")))
            << Failure.Description.toStdString();
    }
}

TEST_F(TDispatchBinding, PutsSendTheValueAsThePropertyPutArgument)
{
    TDispatchObject &D = Created();
    Answer(7, TAnswer{});
    struct TCase
    {
        const char *Name;
        QVariant Value;
        VARTYPE Type;
        std::function<bool(const VARIANT &)> Check;
    };
    const TCase Cases[] = {
        {"int", QVariant(qint32(-42)), VT_I4, [](const VARIANT &V) { return V.lVal == -42; }},
        {"bool true", QVariant(true), VT_BOOL, [](const VARIANT &V) { return V.boolVal == VARIANT_TRUE; }},
        {"bool false", QVariant(false), VT_BOOL, [](const VARIANT &V) { return V.boolVal == VARIANT_FALSE; }},
        {"string", QVariant(QStringLiteral("ООО «Ромашка»")), VT_BSTR,
         [](const VARIANT &V) { return std::wstring(V.bstrVal) == L"ООО «Ромашка»"; }},
        {"empty string", QVariant(QString()), VT_BSTR,
         [](const VARIANT &V) { return V.bstrVal && SysStringLen(V.bstrVal) == 0; }},
        {"date", QVariant::fromValue(TOleDate{45281.5}), VT_DATE, [](const VARIANT &V) { return V.date == 45281.5; }},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        TDispatchFailure Failure;
        ASSERT_TRUE(D.Put(7, C.Value, Failure)) << Failure.Description.toStdString();
        EXPECT_EQ(Scripted->LastFlags, DISPATCH_PROPERTYPUT);
        EXPECT_EQ(Scripted->LastArgumentCount, 1u);
        ASSERT_EQ(Scripted->LastNamedCount, 1u);
        EXPECT_EQ(Scripted->LastNamed, DISPID_PROPERTYPUT);
        EXPECT_EQ(Scripted->LastArgument.vt, C.Type);
        EXPECT_TRUE(C.Check(Scripted->LastArgument));
    }
    // A value of no kind the seam carries never reaches the object.
    const int Before = Scripted->Invocations;
    TDispatchFailure Failure;
    EXPECT_FALSE(D.Put(7, QVariant(1.5), Failure));
    EXPECT_EQ(Failure.Code, qint32(DISP_E_TYPEMISMATCH));
    EXPECT_EQ(Scripted->Invocations, Before);
}

TEST_F(TDispatchBinding, AMethodsResultIsAnIntegerOrNothing)
{
    TDispatchObject &D = Created();
    ASSERT_EQ(D.Find(QStringLiteral("Run")), std::optional<TDispatchId>(9));
    struct TCase
    {
        const char *Name;
        VARIANT Value;
        std::optional<qint32> Expected;
    };
    const TCase Cases[] = {
        {"VT_I4", Variant(VT_I4, [](VARIANT &V) { V.lVal = 5; }), 5},
        {"VT_I2", Variant(VT_I2, [](VARIANT &V) { V.iVal = -1; }), -1},
        {"VT_EMPTY", Variant(VT_EMPTY), std::nullopt},
        {"VT_BSTR", Variant(VT_BSTR, [](VARIANT &V) { V.bstrVal = SysAllocString(L"5"); }), std::nullopt},
        {"VT_R8", Variant(VT_R8, [](VARIANT &V) { V.dblVal = 5; }), std::nullopt},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        TAnswer A;
        A.Value = C.Value;
        Answer(9, A);
        std::optional<qint32> Result = 77;
        TDispatchFailure Failure;
        ASSERT_TRUE(D.Call(9, Result, Failure)) << Failure.Description.toStdString();
        EXPECT_EQ(Scripted->LastFlags, DISPATCH_METHOD);
        EXPECT_EQ(Scripted->LastArgumentCount, 0u);
        EXPECT_EQ(Result, C.Expected);
    }
}

TEST_F(TDispatchBinding, FailuresCarryTheExceptionInformationOrTheSystemsText)
{
    TDispatchObject &D = Created();
    struct TCase
    {
        const char *Name;
        TAnswer Answer;
        qint32 Code;
        QString Source;
        QString Description; // empty: any text that is not empty
    };
    auto Raised = [](SCODE AScode, WORD AWCode, const QString &ASource, const QString &ADescription, bool ADeferred) {
        TAnswer A;
        A.Exception = true;
        A.Scode = AScode;
        A.WCode = AWCode;
        A.Source = ASource;
        A.Description = ADescription;
        A.Deferred = ADeferred;
        return A;
    };
    auto Refused = [](HRESULT AResult) {
        TAnswer A;
        A.Result = AResult;
        return A;
    };
    const TCase Cases[] = {
        {"exception with source and description",
         Raised(qint32(0x80040200), 0, QStringLiteral("Драйвер ККТ"), QStringLiteral("Нет связи с ККТ"), false),
         qint32(0x80040200), QStringLiteral("Драйвер ККТ"), QStringLiteral("Нет связи с ККТ")},
        {"exception with a deferred description", Raised(qint32(0x80040201), 0, QStringLiteral("Драйвер"), {}, true),
         qint32(0x80040201), QStringLiteral("Драйвер"), DeferredDescription()},
        {"exception with a wCode only", Raised(0, 1001, {}, QStringLiteral("Ошибка 1001"), false), 1001, QString(),
         QStringLiteral("Ошибка 1001")},
        {"exception without a description", Raised(qint32(E_ACCESSDENIED), 0, {}, {}, false), qint32(E_ACCESSDENIED),
         QString(), QString()},
        {"a refusal without exception", Refused(E_FAIL), qint32(E_FAIL), QString(), QString()},
        {"a bad type", Refused(DISP_E_TYPEMISMATCH), qint32(DISP_E_TYPEMISMATCH), QString(), QString()},
        {"no such member", Refused(DISP_E_MEMBERNOTFOUND), qint32(DISP_E_MEMBERNOTFOUND), QString(), QString()},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        Answer(9, C.Answer);
        std::optional<qint32> Result;
        TDispatchFailure Failure;
        EXPECT_FALSE(D.Call(9, Result, Failure));
        EXPECT_EQ(Failure.Code, C.Code);
        EXPECT_EQ(Failure.Source, C.Source);
        if (C.Description.isEmpty()) {
            EXPECT_FALSE(Failure.Description.isEmpty());
        } else {
            EXPECT_EQ(Failure.Description, C.Description);
        }
        // The same for a property read and write.
        Answer(7, C.Answer);
        QVariant Value;
        TDispatchFailure GetFailure;
        EXPECT_FALSE(D.Get(7, Value, GetFailure));
        EXPECT_EQ(GetFailure.Code, C.Code);
        TDispatchFailure PutFailure;
        EXPECT_FALSE(D.Put(7, QVariant(1), PutFailure));
        EXPECT_EQ(PutFailure.Code, C.Code);
        EXPECT_EQ(PutFailure.Description, GetFailure.Description);
    }
}

TEST_F(TDispatchBinding, AMissingNameIsNotFound)
{
    TDispatchObject &D = Created();
    EXPECT_EQ(D.Find(QStringLiteral("NoSuchName")), std::nullopt);
    EXPECT_EQ(D.Find(QString()), std::nullopt);
    EXPECT_EQ(Scripted->Invocations, 0);
}

TEST_F(TDispatchBinding, CreationFailuresSayWhatIsWrongInRussian)
{
    struct TCase
    {
        const char *Name;
        QString Class;
        HRESULT Refusal;
        QString Expected;
    };
    const TCase Cases[] = {
        {"unknown ProgID", QStringLiteral("Nowhere.Driver"), S_OK,
         QStringLiteral("Класс драйвера «Nowhere.Driver» не зарегистрирован в системе.")},
        {"unknown CLSID", UnknownClass, S_OK,
         QStringLiteral("Класс драйвера «") + UnknownClass + QStringLiteral("» не зарегистрирован в системе.")},
        {"malformed CLSID", QStringLiteral("{6D1A0F3E-52B7"), S_OK,
         QStringLiteral("Неверный идентификатор класса драйвера «{6D1A0F3E-52B7»")},
        {"no class", QStringLiteral("  "), S_OK, QStringLiteral("Класс драйвера не задан")},
        {"class refuses", ScriptedClass, CLASS_E_CLASSNOTAVAILABLE,
         QStringLiteral("Драйвер «") + ScriptedClass + QStringLiteral("» отказался создать объект.")},
        {"not an automation object", ScriptedClass, E_NOINTERFACE,
         QStringLiteral("Объект класса «") + ScriptedClass + QStringLiteral("» не поддерживает позднее связывание")},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        Refusal = C.Refusal;
        QString Error;
        EXPECT_EQ(CreateSystemDispatchObject(C.Class, Error), nullptr);
        EXPECT_TRUE(Error.startsWith(C.Expected)) << Error.toUtf8().constData();
        EXPECT_FALSE(Error.contains(QStringLiteral("32-разрядн"))) << Error.toUtf8().constData();
    }
}

// Writes the class's key as a 32-bit installer leaves it (the 32-bit view of the registry) under
// ARoot's classes; true when the 32-bit view of the classes root then shows it.
bool Register32BitOnly(HKEY ARoot, const QString &AClass)
{
    const std::wstring Key =
        QString(QStringLiteral("Software\\Classes\\CLSID\\") + AClass + QStringLiteral("\\InprocServer32"))
            .toStdWString();
    HKEY Handle = nullptr;
    if (RegCreateKeyExW(ARoot, Key.c_str(), 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY, nullptr, &Handle, nullptr)
        != ERROR_SUCCESS)
        return false;
    const wchar_t Path[] = L"C:\\x86\\driver.dll";
    RegSetValueExW(Handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(Path), sizeof(Path));
    RegCloseKey(Handle);
    const std::wstring Seen = QString(QStringLiteral("CLSID\\") + AClass).toStdWString();
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, Seen.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &Handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(Handle);
    return true;
}

void Unregister32BitOnly(HKEY ARoot, const QString &AClass)
{
    HKEY Classes = nullptr;
    if (RegOpenKeyExW(ARoot, L"Software\\Classes", 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &Classes) != ERROR_SUCCESS)
        return;
    const std::wstring Own = QString(QStringLiteral("CLSID\\") + AClass).toStdWString();
    RegDeleteTreeW(Classes, Own.c_str());
    RegCloseKey(Classes);
}

TEST_F(TDispatchBinding, AClassKnownOnlyTo32BitProgramsIsNamedAsSuch)
{
    // The user's own classes where the system merges them into the 32-bit view; else the machine's.
    HKEY Root = HKEY_CURRENT_USER;
    if (!Register32BitOnly(Root, Only32BitClass)) {
        Unregister32BitOnly(Root, Only32BitClass);
        Root = HKEY_LOCAL_MACHINE;
        ASSERT_TRUE(Register32BitOnly(Root, Only32BitClass));
    }
    QString Error;
    const auto Object = CreateSystemDispatchObject(Only32BitClass, Error);
    Unregister32BitOnly(Root, Only32BitClass);
    EXPECT_EQ(Object, nullptr);
    EXPECT_TRUE(Error.startsWith(QStringLiteral("Класс драйвера «") + Only32BitClass
                                 + QStringLiteral("» не зарегистрирован в системе.")))
        << Error.toUtf8().constData();
    EXPECT_TRUE(Error.contains(QStringLiteral("только для 32-разрядных программ"))) << Error.toUtf8().constData();
}

TEST_F(TDispatchBinding, DatesAtTheSeamAgreeWithTheSystemsOwnConversion)
{
    // Day and time of day to the second, against VariantTimeToSystemTime.
    const double Cases[] = {0.0,        1.0,          45281.0,   45281.588298611, 45281.999994213,
                            45281.5,    36526.000005, 2.125,     -1.25,           -0.5,
                            73050.0001, 45657.99999,  45000.123456};
    for (double Days : Cases) {
        SCOPED_TRACE(Days);
        SYSTEMTIME System{};
        ASSERT_TRUE(VariantTimeToSystemTime(Days, &System));
        EXPECT_EQ(OleDateDay(TOleDate{Days}), QDate(System.wYear, System.wMonth, System.wDay));
        EXPECT_EQ(OleDateTimeOfDay(TOleDate{Days}), QTime(System.wHour, System.wMinute, System.wSecond));
        // And back: the system's value of that second is the one the seam makes.
        double Back = 0;
        System.wMilliseconds = 0;
        ASSERT_TRUE(SystemTimeToVariantTime(&System, &Back));
        const TOleDate Made = OleDateFrom(QDate(System.wYear, System.wMonth, System.wDay),
                                          QTime(System.wHour, System.wMinute, System.wSecond));
        EXPECT_NEAR(Made.Days, Back, 1e-9);
    }
}

struct TThreadCase
{
    const char *Name;
    bool FreeThreaded;
    bool OnCallersThread;
};

class TDispatchBindingThreads : public TDispatchBinding, public testing::WithParamInterface<TThreadCase>
{
};

TEST_P(TDispatchBindingThreads, AnotherThreadReachesTheObjectWhereItLives)
{
    FreeThreaded = GetParam().FreeThreaded;
    TDispatchObject &D = Created();
    TAnswer A;
    A.Value = Variant(VT_BSTR, [](VARIANT &V) { V.bstrVal = SysAllocString(L"через поток"); });
    Answer(7, A);
    DWORD Caller = 0;
    QVariant Value;
    bool Got = false;
    std::optional<TDispatchId> Id;
    RunOnOtherThread([&] {
        Caller = GetCurrentThreadId();
        Id = D.Find(QStringLiteral("Value"));
        TDispatchFailure Failure;
        Got = D.Get(7, Value, Failure);
    });
    EXPECT_EQ(Id, std::optional<TDispatchId>(7));
    ASSERT_TRUE(Got);
    EXPECT_EQ(Value, QVariant(QStringLiteral("через поток")));
    EXPECT_EQ(Scripted->LastThread.load(), GetParam().OnCallersThread ? Caller : GetCurrentThreadId());
}

INSTANTIATE_TEST_SUITE_P(Models, TDispatchBindingThreads,
                         testing::Values(TThreadCase{"Apartment", false, false}, TThreadCase{"Free", true, true}),
                         [](const testing::TestParamInfo<TThreadCase> &AInfo) {
                             return std::string(AInfo.param.Name);
                         });

TEST(TComponentModel, EachThreadEntersASingleThreadedApartmentOnce)
{
    APTTYPE Type = APTTYPE_CURRENT;
    bool Again = false;
    std::thread([&] {
        InitializeComponentModel();
        InitializeComponentModel();
        APTTYPEQUALIFIER Qualifier;
        CoGetApartmentType(&Type, &Qualifier);
        // Entered once: a further entry is counted (S_FALSE) and left at once.
        const HRESULT Result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        Again = Result == S_FALSE;
        CoUninitialize();
    }).join();
    // The first single-threaded apartment of a process is its main one.
    EXPECT_TRUE(Type == APTTYPE_STA || Type == APTTYPE_MAINSTA) << Type;
    EXPECT_TRUE(Again);
}
} // namespace
