#include "device/ComOrmel.h"

#include "base/Exceptions.h"

#include <QStringList>

// Every property and then every method, in the lists' order: the index of FIds.
enum TComOrmel::TName : int
{
#define COM_ORMEL_PROPERTY_NAME(type, name, init) Property##name,
    TORMEL_PROPERTIES(COM_ORMEL_PROPERTY_NAME)
#undef COM_ORMEL_PROPERTY_NAME
#define COM_ORMEL_METHOD_NAME(name) Method##name,
        TORMEL_METHODS(COM_ORMEL_METHOD_NAME)
#undef COM_ORMEL_METHOD_NAME
            NameCount
};

namespace {
const char *const Names[] = {
#define COM_ORMEL_PROPERTY_TEXT(type, name, init) #name,
    TORMEL_PROPERTIES(COM_ORMEL_PROPERTY_TEXT)
#undef COM_ORMEL_PROPERTY_TEXT
#define COM_ORMEL_METHOD_TEXT(name) #name,
        TORMEL_METHODS(COM_ORMEL_METHOD_TEXT)
#undef COM_ORMEL_METHOD_TEXT
};

bool IsInteger(const QVariant &AValue)
{
    switch (AValue.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// A value from the seam as the property's type; false when it is not of that kind. An empty
// value (the driver gave none) is the type's empty value.
template <class T> bool FromSeam(const QVariant &AValue, T &AResult);

template <> bool FromSeam(const QVariant &AValue, int &AResult)
{
    if (!AValue.isValid()) {
        AResult = 0;
        return true;
    }
    if (!IsInteger(AValue))
        return false;
    bool Ok = false;
    const qlonglong Value = AValue.toLongLong(&Ok);
    if (!Ok || Value < INT_MIN || Value > qlonglong(UINT_MAX))
        return false;
    AResult = int(qint32(quint32(Value))); // an unsigned 32-bit value keeps its bits
    return true;
}

template <> bool FromSeam(const QVariant &AValue, bool &AResult)
{
    if (!AValue.isValid()) {
        AResult = false;
        return true;
    }
    if (!IsInteger(AValue))
        return false;
    AResult = AValue.toLongLong() != 0; // an automation true is -1
    return true;
}

template <> bool FromSeam(const QVariant &AValue, QString &AResult)
{
    if (!AValue.isValid()) {
        AResult = QString();
        return true;
    }
    if (AValue.typeId() != QMetaType::QString)
        return false;
    AResult = AValue.toString();
    return true;
}

template <> bool FromSeam(const QVariant &AValue, QDate &AResult)
{
    if (!AValue.isValid()) {
        AResult = QDate();
        return true;
    }
    if (AValue.metaType() != QMetaType::fromType<TOleDate>())
        return false;
    AResult = OleDateDay(AValue.value<TOleDate>());
    return true;
}

template <> bool FromSeam(const QVariant &AValue, QTime &AResult)
{
    if (!AValue.isValid()) {
        AResult = QTime();
        return true;
    }
    if (AValue.metaType() != QMetaType::fromType<TOleDate>())
        return false;
    AResult = OleDateTimeOfDay(AValue.value<TOleDate>());
    return true;
}

// A variant property passes as it came (an integer or a boolean for ModelParamValue).
template <> bool FromSeam(const QVariant &AValue, QVariant &AResult)
{
    AResult = AValue;
    return true;
}

QVariant ToSeam(int AValue)
{
    return QVariant(qint32(AValue));
}
QVariant ToSeam(bool AValue)
{
    return QVariant(AValue);
}
QVariant ToSeam(const QString &AValue)
{
    return QVariant(AValue.isNull() ? QStringLiteral("") : AValue);
}
QVariant ToSeam(const QDate &AValue)
{
    return QVariant::fromValue(OleDateFrom(AValue));
}
QVariant ToSeam(const QTime &AValue)
{
    // A time alone is a time of day 0, 30 December 1899.
    return QVariant::fromValue(OleDateFrom(QDate(1899, 12, 30), AValue));
}
QVariant ToSeam(const QVariant &AValue)
{
    return AValue;
}

} // namespace

QString DispatchFailureText(const TDispatchFailure &AFailure)
{
    QString Text = AFailure.Description.trimmed();
    if (Text.isEmpty())
        Text = QString::asprintf("код 0x%08X", quint32(AFailure.Code));
    if (!AFailure.Source.trimmed().isEmpty())
        Text += QStringLiteral(" (") + AFailure.Source.trimmed() + QLatin1Char(')');
    return Text;
}

TComOrmel::TComOrmel(std::unique_ptr<TDispatchObject> AObject) : FObject(std::move(AObject)) {}

TComOrmel::~TComOrmel() = default;

std::unique_ptr<TComOrmel> TComOrmel::Create(std::unique_ptr<TDispatchObject> AObject, QString &AError)
{
    if (!AObject) {
        AError = QStringLiteral("Объект драйвера не создан");
        return nullptr;
    }
    std::unique_ptr<TComOrmel> Result(new TComOrmel(std::move(AObject)));
    QStringList Missing;
    Result->FIds.reserve(NameCount);
    for (const char *Name : Names) {
        const std::optional<TDispatchId> Id = Result->FObject->Find(QLatin1String(Name));
        if (!Id)
            Missing.append(QLatin1String(Name));
        Result->FIds.append(Id.value_or(-1));
    }
    if (!Missing.isEmpty()) {
        AError = QStringLiteral("В объекте драйвера нет %1: %2")
                     .arg(Missing.size() == 1 ? QStringLiteral("имени") : QStringLiteral("имен"),
                          Missing.join(QStringLiteral(", ")));
        return nullptr;
    }
    return Result;
}

void TComOrmel::Fail(const QString &AText) const
{
    FFailed = true;
    FFailure = AText;
}

bool TComOrmel::GetValue(TName AName, const char *AText, QVariant &AValue) const
{
    TDispatchFailure Failure;
    if (FObject->Get(FIds[AName], AValue, Failure))
        return true;
    Fail(QStringLiteral("Драйвер ФР не отдал свойство %1: %2").arg(QLatin1String(AText), DispatchFailureText(Failure)));
    return false;
}

void TComOrmel::PutValue(TName AName, const char *AText, const QVariant &AValue)
{
    TDispatchFailure Failure;
    if (!FObject->Put(FIds[AName], AValue, Failure) && FRefusedPut.isEmpty())
        FRefusedPut = QStringLiteral("не принято значение свойства %1: %2")
                          .arg(QLatin1String(AText), DispatchFailureText(Failure));
}

int TComOrmel::CallMethod(TName AName, const char *AText)
{
    const QString Failed = QStringLiteral("Драйвер ФР не выполнил ") + QLatin1String(AText) + QStringLiteral(": ");
    if (!FRefusedPut.isEmpty()) {
        Fail(Failed + std::exchange(FRefusedPut, QString()));
        return -1;
    }
    FFailed = false;
    std::optional<qint32> Result;
    TDispatchFailure Failure;
    if (!FObject->Call(FIds[AName], Result, Failure)) {
        Fail(Failed + DispatchFailureText(Failure));
        return -1;
    }
    if (Result)
        return *Result;
    // A method without a value leaves its code in ResultCode.
    QVariant Code;
    int Value = 0;
    if (!FObject->Get(FIds[PropertyResultCode], Code, Failure)) {
        Fail(Failed + QStringLiteral("нет кода результата: ") + DispatchFailureText(Failure));
        return -1;
    }
    if (!FromSeam(Code, Value)) {
        Fail(Failed + QStringLiteral("код результата не целое число"));
        return -1;
    }
    return Value;
}

// ResultCode and ResultCodeDescription report a failure of the adapter's own until the next
// method; every other property is the driver's.
#define COM_ORMEL_PROPERTY_BODY(type, name, init)                                                        \
    type TComOrmel::name() const                                                                         \
    {                                                                                                    \
        if (FFailed && Property##name == PropertyResultCode)                                             \
            return QVariant(-1).value<type>();                                                           \
        if (FFailed && Property##name == PropertyResultCodeDescription)                                  \
            return QVariant(FFailure).value<type>();                                                     \
        QVariant Value;                                                                                  \
        type Result = init;                                                                              \
        if (!GetValue(Property##name, #name, Value))                                                     \
            return init;                                                                                 \
        if (!FromSeam(Value, Result)) {                                                                  \
            Fail(QStringLiteral("Драйвер ФР отдал свойство %1 не того типа").arg(QLatin1String(#name))); \
            return init;                                                                                 \
        }                                                                                                \
        return Result;                                                                                   \
    }                                                                                                    \
    void TComOrmel::Set##name(const type &AValue)                                                        \
    {                                                                                                    \
        PutValue(Property##name, #name, ToSeam(AValue));                                                 \
    }
TORMEL_PROPERTIES(COM_ORMEL_PROPERTY_BODY)
#undef COM_ORMEL_PROPERTY_BODY

#define COM_ORMEL_METHOD_BODY(name)             \
    int TComOrmel::name()                       \
    {                                           \
        return CallMethod(Method##name, #name); \
    }
TORMEL_METHODS(COM_ORMEL_METHOD_BODY)
#undef COM_ORMEL_METHOD_BODY

TOrmelFactory ComOrmelFactory(TDispatchCreator ACreator, const QString &AClassName)
{
    return [ACreator = std::move(ACreator), AClassName]() -> std::unique_ptr<TOrmel> {
        const QString Class = AClassName.trimmed();
        if (Class.isEmpty())
            throw Exception(QStringLiteral("Класс драйвера не задан (--driver-class или Class= в driver.ini)"));
        QString Error;
        std::unique_ptr<TDispatchObject> Object = ACreator ? ACreator(Class, Error) : nullptr;
        if (!Object)
            throw Exception(QStringLiteral("Объект драйвера %1 не создан: %2")
                                .arg(Class, Error.isEmpty() ? QStringLiteral("причина неизвестна") : Error));
        std::unique_ptr<TComOrmel> Result = TComOrmel::Create(std::move(Object), Error);
        if (!Result)
            throw Exception(QStringLiteral("Драйвер %1 не подходит: %2").arg(Class, Error));
        return Result;
    };
}
