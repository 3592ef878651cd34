#include "support/DispatchDouble.h"

#include "device/ComOrmel.h"
#include "emulator/VirtualRegister.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <atomic>

namespace {

std::atomic<int> ObjectsMade{0};

// Status codes an automation object answers with.
constexpr qint32 ExceptionOccurred = qint32(0x80020009);
constexpr qint32 TypeMismatch = qint32(0x80020005);
constexpr qint32 MemberNotFound = qint32(0x80020003);
constexpr qint32 ClassNotRegistered = qint32(0x80040154);

// --- values as an automation driver hands them and takes them ---------------------------------

QVariant Out(int AValue, const TDispatchDoubleOptions &)
{
    return QVariant(qint32(AValue));
}
QVariant Out(bool AValue, const TDispatchDoubleOptions &)
{
    return QVariant(AValue);
}
QVariant Out(const QString &AValue, const TDispatchDoubleOptions &AOptions)
{
    if (AValue.isEmpty() && AOptions.NullStrings)
        return QVariant();
    return QVariant(AValue);
}
QVariant OutDate(const QDate &ADate, const QTime &ATime, const TDispatchDoubleOptions &AOptions)
{
    TOleDate Date = OleDateFrom(ADate, ATime);
    // The error moves the point in time, whichever side of the epoch it is.
    const double Error = AOptions.DateErrorSeconds / 86400.0;
    Date.Days = Date.Days < 0 ? Date.Days - Error : Date.Days + Error;
    return QVariant::fromValue(Date);
}
// A date or time the register has not set comes as no value.
QVariant Out(const QDate &AValue, const TDispatchDoubleOptions &AOptions)
{
    return AValue.isValid() ? OutDate(AValue, QTime(0, 0), AOptions) : QVariant();
}
QVariant Out(const QTime &AValue, const TDispatchDoubleOptions &AOptions)
{
    return AValue.isValid() ? OutDate(QDate(1899, 12, 30), AValue, AOptions) : QVariant();
}
QVariant Out(const QVariant &AValue, const TDispatchDoubleOptions &)
{
    return AValue;
}

bool In(const QVariant &AValue, int &AResult)
{
    if (AValue.typeId() != QMetaType::Int)
        return false;
    AResult = AValue.toInt();
    return true;
}
bool In(const QVariant &AValue, bool &AResult)
{
    if (AValue.typeId() != QMetaType::Bool)
        return false;
    AResult = AValue.toBool();
    return true;
}
bool In(const QVariant &AValue, QString &AResult)
{
    if (AValue.isValid() && AValue.typeId() != QMetaType::QString)
        return false;
    AResult = AValue.toString();
    return true;
}
bool In(const QVariant &AValue, QDate &AResult)
{
    if (AValue.metaType() != QMetaType::fromType<TOleDate>())
        return false;
    AResult = OleDateDay(AValue.value<TOleDate>());
    return true;
}
bool In(const QVariant &AValue, QTime &AResult)
{
    if (AValue.metaType() != QMetaType::fromType<TOleDate>())
        return false;
    AResult = OleDateTimeOfDay(AValue.value<TOleDate>());
    return true;
}
bool In(const QVariant &AValue, QVariant &AResult)
{
    AResult = AValue;
    return true;
}

// --- the names ------------------------------------------------------------------------------

struct TMember
{
    QString Name;
    bool Method = false;
    std::function<QVariant(TVirtualOrmel &, const TDispatchDoubleOptions &)> Get;
    std::function<bool(TVirtualOrmel &, const QVariant &)> Put;
    int (TVirtualOrmel::*Call)() = nullptr;
};

const QList<TMember> &Members()
{
    static const QList<TMember> List = [] {
        QList<TMember> Result;
#define DOUBLE_PROPERTY(type, name, init)                                                                       \
    Result.append(TMember{QStringLiteral(#name), false,                                                         \
                          [](TVirtualOrmel &O, const TDispatchDoubleOptions &A) { return Out(O.name(), A); },   \
                          [](TVirtualOrmel &O, const QVariant &V) {                                             \
                              type Value{};                                                                     \
                              if (!In(V, Value))                                                                \
                                  return false;                                                                 \
                              static_cast<TOrmel &>(O).Set##name(Value);                                       \
                              return true;                                                                      \
                          },                                                                                    \
                          nullptr});
        TORMEL_PROPERTIES(DOUBLE_PROPERTY)
#undef DOUBLE_PROPERTY
#define DOUBLE_METHOD(name) Result.append(TMember{QStringLiteral(#name), true, {}, {}, &TVirtualOrmel::name});
        TORMEL_METHODS(DOUBLE_METHOD)
#undef DOUBLE_METHOD
        return Result;
    }();
    return List;
}

// --- where the calls run ----------------------------------------------------------------------

// The host thread of apartment-threaded objects made outside the window's thread. It lives until
// the application object goes.
QThread *HostThread()
{
    static QMutex Lock;
    static QThread *Thread = nullptr;
    QMutexLocker Guard(&Lock);
    if (!Thread) {
        Thread = new QThread;
        Thread->setObjectName(QStringLiteral("dispatch double host"));
        Thread->start();
        qAddPostRoutine([] {
            Thread->quit();
            Thread->wait();
            delete Thread;
            Thread = nullptr;
        });
    }
    return Thread;
}

class TDispatchDouble : public TDispatchObject
{
public:
    explicit TDispatchDouble(const TDispatchDoubleOptions &AOptions) : FOptions(AOptions)
    {
        ObjectsMade.fetch_add(1);
        if (FOptions.Threads == TDispatchDoubleOptions::Apartment) {
            FHome = std::make_unique<QObject>();
            QCoreApplication *App = QCoreApplication::instance();
            if (!App || QThread::currentThread() != App->thread())
                FHome->moveToThread(HostThread());
        }
        Run([this] { FInner = std::make_unique<TVirtualOrmel>(); });
    }

    ~TDispatchDouble() override
    {
        Run([this] { FInner.reset(); });
        if (FHome && FHome->thread() != QThread::currentThread()) {
            // Freed where it lives.
            QObject *Home = FHome.release();
            QMetaObject::invokeMethod(Home, [Home] { delete Home; }, Qt::QueuedConnection);
        }
    }

    std::optional<TDispatchId> Find(const QString &AName) override
    {
        std::optional<TDispatchId> Result;
        Run([&] {
            if (Contains(FOptions.Lacking, AName))
                return;
            const QList<TMember> &List = Members();
            for (qsizetype I = 0; I < List.size(); ++I)
                if (List[I].Name.compare(AName, Qt::CaseInsensitive) == 0)
                    Result = TDispatchId(I + 1);
        });
        return Result;
    }

    bool Get(TDispatchId AId, QVariant &AValue, TDispatchFailure &AFailure) override
    {
        bool Ok = false;
        Run([&] {
            const TMember *M = Member(AId, AFailure);
            if (M && FOptions.OnCall)
                FOptions.OnCall(M->Name);
            if (!M || Raised(M->Name, AFailure))
                return;
            if (M->Method) {
                AFailure = TDispatchFailure{MemberNotFound, {}, {}};
                return;
            }
            AValue = M->Get(*FInner, FOptions);
            Ok = true;
        });
        return Ok;
    }

    bool Put(TDispatchId AId, const QVariant &AValue, TDispatchFailure &AFailure) override
    {
        bool Ok = false;
        Run([&] {
            const TMember *M = Member(AId, AFailure);
            if (M && FOptions.OnCall)
                FOptions.OnCall(M->Name);
            if (!M || Raised(M->Name, AFailure))
                return;
            if (M->Method) {
                AFailure = TDispatchFailure{MemberNotFound, {}, {}};
                return;
            }
            if (Contains(FOptions.RefusedPuts, M->Name)) {
                AFailure = TDispatchFailure{ExceptionOccurred, QStringLiteral("Ormel.TestDouble"),
                                            QStringLiteral("Значение не принято")};
                return;
            }
            if (!M->Put(*FInner, AValue)) {
                AFailure = TDispatchFailure{TypeMismatch, {}, {}};
                return;
            }
            Ok = true;
        });
        return Ok;
    }

    bool Call(TDispatchId AId, std::optional<qint32> &AResult, TDispatchFailure &AFailure) override
    {
        bool Ok = false;
        Run([&] {
            const TMember *M = Member(AId, AFailure);
            if (M && FOptions.OnCall)
                FOptions.OnCall(M->Name);
            if (!M || Raised(M->Name, AFailure))
                return;
            if (!M->Method) {
                AFailure = TDispatchFailure{MemberNotFound, {}, {}};
                return;
            }
            const int Code = ((*FInner).*(M->Call))();
            AResult.reset();
            if (!Contains(FOptions.NoResult, M->Name))
                AResult = Code;
            Ok = true;
        });
        return Ok;
    }

private:
    static bool Contains(const QStringList &AList, const QString &AName)
    {
        return AList.contains(AName, Qt::CaseInsensitive);
    }

    const TMember *Member(TDispatchId AId, TDispatchFailure &AFailure) const
    {
        if (AId < 1 || AId > Members().size()) {
            AFailure = TDispatchFailure{MemberNotFound, {}, {}};
            return nullptr;
        }
        return &Members()[AId - 1];
    }

    bool Raised(const QString &AName, TDispatchFailure &AFailure) const
    {
        for (auto It = FOptions.Raising.cbegin(); It != FOptions.Raising.cend(); ++It)
            if (It.key().compare(AName, Qt::CaseInsensitive) == 0) {
                AFailure = It.value();
                return true;
            }
        return false;
    }

    // AWork on the object's thread, waiting for it there.
    void Run(const std::function<void()> &AWork)
    {
        if (!FHome || FHome->thread() == QThread::currentThread()) {
            AWork();
            return;
        }
        QMetaObject::invokeMethod(FHome.get(), AWork, Qt::BlockingQueuedConnection);
    }

    TDispatchDoubleOptions FOptions;
    std::unique_ptr<QObject> FHome;
    std::unique_ptr<TVirtualOrmel> FInner;
};

} // namespace

TDispatchCreator DispatchDoubleCreator(std::function<TDispatchDoubleOptions()> AOptions)
{
    return [AOptions = std::move(AOptions)](const QString &AClassName,
                                            QString &AError) -> std::unique_ptr<TDispatchObject> {
        if (AClassName.compare(DispatchDoubleClass, Qt::CaseInsensitive) != 0 || !VirtualBench().DriverInstalled()) {
            AError = QStringLiteral("класс не зарегистрирован (код 0x%1)").arg(quint32(ClassNotRegistered), 8, 16,
                                                                              QLatin1Char('0'));
            return nullptr;
        }
        return MakeDispatchDouble(AOptions ? AOptions() : TDispatchDoubleOptions{});
    };
}

std::unique_ptr<TDispatchObject> MakeDispatchDouble(const TDispatchDoubleOptions &AOptions)
{
    return std::make_unique<TDispatchDouble>(AOptions);
}

void InstallDispatchDouble(const TDispatchDoubleOptions &AOptions)
{
    SetOrmelFactory(ComOrmelFactory(DispatchDoubleCreator([AOptions] { return AOptions; }), DispatchDoubleClass));
}

int DispatchDoubleObjectsMade()
{
    return ObjectsMade.load();
}

std::optional<TDispatchDoubleOptions::TThreads> DispatchThreadsFromEnvironment()
{
    const QByteArray Value = qgetenv("WIZARD_DISPATCH_THREADS");
    if (Value == "apartment")
        return TDispatchDoubleOptions::Apartment;
    if (Value == "caller")
        return TDispatchDoubleOptions::CallerThread;
    return std::nullopt;
}
