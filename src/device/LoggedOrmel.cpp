#include "device/LoggedOrmel.h"

#include "device/DeviceFields.h"
#include "device/SessionLog.h"

#include <QElapsedTimer>

#include <atomic>
#include <cstring>
#include <vector>

namespace {

std::atomic<int> LastNumber{0};

struct TMethodProperties
{
    const char *Method;
    std::vector<const char *> Properties;
};

// The inputs a method's line always shows, also when they were set before an earlier call.
const TMethodProperties Inputs[] = {
    {"ReadTable", {"TableNumber", "RowNumber", "FieldNumber"}},
    {"WriteTable", {"TableNumber", "RowNumber", "FieldNumber"}},
    {"GetFieldStruct", {"TableNumber", "RowNumber", "FieldNumber"}},
    {"ReadModelParamValue", {"ModelParamNumber"}},
    {"FNSendTag", {"TagNumber", "TagType"}},
    // The time the register's clock is set to.
    {"SetDateTime", {"Date", "Time"}},
};

// The outputs a method gives, as the log shows them after its result.
const TMethodProperties Outputs[] = {
    {"GetDeviceMetrics", {"UModel", "UDescription"}},
    {"ReadSerialNumber", {"SerialNumber"}},
    {"GetECRStatus", {"ECRSoftDate"}},
    {"ReadModelParamValue", {"ModelParamValue"}},
    {"GetFieldStruct", {"FieldType"}},
    {"FNGetSerial", {"SerialNumber"}},
    {"FNGetVersion", {"FNSoftVersion"}},
    {"FNGetStatus", {"DocumentNumber", "Date", "Time"}},
    {"FNFindDocument", {"Date", "Time", "FiscalSignAsString"}},
    {"FNGetCurrentSessionParams", {"SessionNumber"}},
    {"FNGetFiscalizationResult",
     {"INN", "KKTRegistrationNumber", "TaxType", "WorkMode", "RegistrationReasonCode", "DocumentNumber",
      "FiscalSignAsString", "Date", "Time"}},
    {"FNGetInfoExchangeStatus", {"MessageCount"}},
    {"FNBuildRegistrationReport", {"DocumentNumber", "FiscalSignAsString", "Date", "Time"}},
    {"FNBuildReregistrationReport", {"DocumentNumber", "FiscalSignAsString", "Date", "Time"}},
    {"FNCloseFiscalMode", {"DocumentNumber", "FiscalSignAsString", "Date", "Time"}},
    {"GetFontMetrics", {"PrintWidth", "CharWidth"}},
    // Values that matter in a dispute: the register's clock and the storage's validity end.
    {"ReadDateTime", {"Date", "Time"}},
    {"FNGetExpirationTime", {"Date"}},
};

bool Is(const char *AName, const char *AWanted)
{
    return std::strcmp(AName, AWanted) == 0;
}

const QString Hidden = QStringLiteral("***");

// The commands that cannot be undone: the registration reports and the archive closing.
bool Irreversible(const char *AMethod)
{
    return Is(AMethod, "FNBuildRegistrationReport") || Is(AMethod, "FNBuildReregistrationReport")
           || Is(AMethod, "FNCloseFiscalMode");
}

} // namespace

TLoggedOrmel::TLoggedOrmel(std::unique_ptr<TOrmel> AInner) : FInner(std::move(AInner)), FNumber(++LastNumber)
{
    LogSession(QStringLiteral("[драйвер %1] создан, версия драйвера %2.%3.%4.%5")
                   .arg(FNumber)
                   .arg(FInner->DriverMajorVersion())
                   .arg(FInner->DriverMinorVersion())
                   .arg(FInner->DriverRelease())
                   .arg(FInner->DriverBuild()));
}

TLoggedOrmel::~TLoggedOrmel()
{
    LogSession(QStringLiteral("[драйвер %1] освобожден").arg(FNumber));
}

void TLoggedOrmel::NoteSetText(const char *AName, const QString &AText)
{
    if (Is(AName, "ValueOfFieldString") || Is(AName, "ValueOfFieldInteger"))
        FLastFieldValue = AName;
    if (Is(AName, "TagValueStr") || Is(AName, "TagValueInt"))
        FLastTagValue = AName;
    for (auto &Set : FSet) {
        if (Is(Set.first, AName)) {
            Set.second = AText;
            return;
        }
    }
    FSet.append({AName, AText});
}

QString TLoggedOrmel::ValueText(int AValue)
{
    return QString::number(AValue);
}

QString TLoggedOrmel::ValueText(bool AValue)
{
    return AValue ? QStringLiteral("true") : QStringLiteral("false");
}

QString TLoggedOrmel::ValueText(const QString &AValue)
{
    return SessionLogQuoted(AValue);
}

QString TLoggedOrmel::ValueText(const QDate &AValue)
{
    return AValue.toString(QStringLiteral("yyyy-MM-dd"));
}

QString TLoggedOrmel::ValueText(const QTime &AValue)
{
    return AValue.toString(QStringLiteral("HH:mm:ss"));
}

QString TLoggedOrmel::ValueText(const QVariant &AValue)
{
    if (AValue.typeId() == QMetaType::QString)
        return SessionLogQuoted(AValue.toString());
    return AValue.toString();
}

QString TLoggedOrmel::PropertyText(const char *AName) const
{
#define TLOGGED_ORMEL_PROPERTY_TEXT(type, name, init) \
    if (Is(AName, #name))                             \
        return ValueText(FInner->name());
    TORMEL_PROPERTIES(TLOGGED_ORMEL_PROPERTY_TEXT)
#undef TLOGGED_ORMEL_PROPERTY_TEXT
    return QString();
}

bool TLoggedOrmel::Secret(const char *AName) const
{
    if (Is(AName, "Password") || Is(AName, "SysAdminPassword"))
        return true;
    if (Is(AName, "ValueOfFieldString") || Is(AName, "ValueOfFieldInteger"))
        // A table whose number is the same on every model, so the driver's number is the logical one.
        return FInner->TableNumber() == DeviceField::WiFiPassword.Table
               && FInner->FieldNumber() == DeviceField::WiFiPassword.Field;
    return false;
}

int TLoggedOrmel::Call(const char *AMethod, int (TOrmel::*AFunction)())
{
    const QString Prefix = QStringLiteral("[драйвер %1] ").arg(FNumber);
    QString Line = QLatin1String(AMethod);
    QList<const char *> Shown;
    auto Show = [&](const char *AName, const QString &AText) {
        Line += u' ' + QLatin1String(AName) + u'=' + (Secret(AName) ? Hidden : AText);
        Shown.append(AName);
    };
    for (const TMethodProperties &M : Inputs)
        if (Is(AMethod, M.Method))
            for (const char *Name : M.Properties)
                Show(Name, PropertyText(Name));
    // The value written or sent, whichever of its two kinds was set last.
    if (Is(AMethod, "WriteTable") && FLastFieldValue)
        Show(FLastFieldValue, PropertyText(FLastFieldValue));
    if (Is(AMethod, "FNSendTag") && FLastTagValue)
        Show(FLastTagValue, PropertyText(FLastTagValue));
    for (const auto &Set : std::as_const(FSet)) {
        bool Already = false;
        for (const char *Name : std::as_const(Shown))
            Already = Already || Is(Name, Set.first);
        if (!Already)
            Show(Set.first, Set.second);
    }
    FSet.clear();

    // On the disk before the register gets the command: what was sent up to it, and that it was
    // sent, survive a kill or a power loss during it.
    const bool Final = Irreversible(AMethod);
    if (Final) {
        LogSession(Prefix + QStringLiteral("отправлено, ждем ответа: ") + Line);
        SyncSessionLog();
    }
    QElapsedTimer Timer;
    Timer.start();
    const int Result = (FInner.get()->*AFunction)();
    const qint64 Elapsed = Timer.elapsed();

    Line += QStringLiteral(" -> %1 (").arg(Result) + SessionLogOneLine(FInner->ResultCodeDescription())
            + QStringLiteral("), %1 мс").arg(Elapsed);
    if (Result == 0) {
        QStringList Out;
        if (Is(AMethod, "ReadTable")) {
            // The driver says with FieldType which of the two values the field holds.
            const char *Value = FInner->FieldType() ? "ValueOfFieldString" : "ValueOfFieldInteger";
            Out.append(QLatin1String(Value) + u'=' + (Secret(Value) ? Hidden : PropertyText(Value)));
        }
        for (const TMethodProperties &M : Outputs)
            if (Is(AMethod, M.Method))
                for (const char *Name : M.Properties)
                    Out.append(QLatin1String(Name) + u'=' + PropertyText(Name));
        if (!Out.isEmpty())
            Line += QStringLiteral("; ") + Out.join(u' ');
    }
    LogSession(Prefix + Line);
    if (Final)
        SyncSessionLog();
    return Result;
}
