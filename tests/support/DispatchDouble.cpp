#include "support/DispatchDouble.h"

#include "device/ComOrmel.h"
#include "emulator/VirtualRegister.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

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
#define DOUBLE_PROPERTY(type, name, init)                                                                     \
    Result.append(TMember{QStringLiteral(#name), false,                                                       \
                          [](TVirtualOrmel &O, const TDispatchDoubleOptions &A) { return Out(O.name(), A); }, \
                          [](TVirtualOrmel &O, const QVariant &V) {                                           \
                              type Value{};                                                                   \
                              if (!In(V, Value))                                                              \
                                  return false;                                                               \
                              static_cast<TOrmel &>(O).Set##name(Value);                                      \
                              return true;                                                                    \
                          },                                                                                  \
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

// An apartment: the thread its object lives on, which runs the calls of other threads as they
// come, while each caller waits. The calls pass through a queue of its own, not through the
// posted call's arguments, so that the handing over is ordered by a lock a race checker sees.
class TApartment : public QObject
{
    Q_OBJECT
public:
    // AWork on the apartment's thread; returns when it has run there. What it throws is thrown here.
    void Run(const std::function<void()> &AWork)
    {
        if (thread() == QThread::currentThread()) {
            AWork();
            return;
        }
        TCall Call{&AWork};
        {
            std::lock_guard Guard(FLock);
            FQueue.push_back(&Call);
        }
        QMetaObject::invokeMethod(this, "Serve", Qt::QueuedConnection);
        std::unique_lock Guard(FLock);
        FServed.wait(Guard, [&] { return Call.Done; });
        if (Call.Error)
            std::rethrow_exception(Call.Error);
    }

private:
    struct TCall
    {
        const std::function<void()> *Work;
        bool Done = false;
        std::exception_ptr Error;
    };

    Q_INVOKABLE void Serve()
    {
        for (;;) {
            TCall *Call = nullptr;
            {
                std::lock_guard Guard(FLock);
                if (FQueue.empty())
                    return;
                Call = FQueue.front();
                FQueue.pop_front();
            }
            std::exception_ptr Error;
            try {
                (*Call->Work)();
            } catch (...) {
                Error = std::current_exception();
            }
            std::lock_guard Guard(FLock);
            Call->Error = Error;
            Call->Done = true;
            FServed.notify_all();
        }
    }

    std::mutex FLock;
    std::condition_variable FServed;
    std::deque<TCall *> FQueue;
};

// The window's thread, made there by the first object made there; it lives as long as the program.
TApartment *WindowApartment()
{
    static TApartment *const Apartment = new TApartment;
    return Apartment;
}

// The host apartment of objects made outside the window's thread: one thread with its event
// loop, until the application object goes.
TApartment *HostApartment()
{
    static std::mutex Lock;
    static QThread *Thread = nullptr;
    static TApartment *Apartment = nullptr;
    std::lock_guard Guard(Lock);
    if (!Thread) {
        Thread = new QThread;
        Thread->setObjectName(QStringLiteral("dispatch double host"));
        Apartment = new TApartment;
        Apartment->moveToThread(Thread);
        Thread->start();
        qAddPostRoutine([] {
            Thread->quit();
            Thread->wait();
        });
    }
    return Apartment;
}

class TDispatchDouble : public TDispatchObject
{
public:
    explicit TDispatchDouble(const TDispatchDoubleOptions &AOptions) : FOptions(AOptions)
    {
        ObjectsMade.fetch_add(1);
        if (FOptions.Threads == TDispatchDoubleOptions::Apartment) {
            QCoreApplication *App = QCoreApplication::instance();
            FHome = App && QThread::currentThread() == App->thread() ? WindowApartment() : HostApartment();
        }
        Run([this] { FInner = std::make_unique<TVirtualOrmel>(); });
    }

    ~TDispatchDouble() override
    {
        Run([this] { FInner.reset(); });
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
        return Serve(AId, false, AFailure, [&](const TMember &M) {
            AValue = M.Get(*FInner, FOptions);
            return true;
        });
    }

    bool Put(TDispatchId AId, const QVariant &AValue, TDispatchFailure &AFailure) override
    {
        return Serve(AId, false, AFailure, [&](const TMember &M) {
            if (Contains(FOptions.RefusedPuts, M.Name)) {
                AFailure = TDispatchFailure{ExceptionOccurred, QStringLiteral("Ormel.TestDouble"),
                                            QStringLiteral("Значение не принято")};
                return false;
            }
            if (!M.Put(*FInner, AValue)) {
                AFailure = TDispatchFailure{TypeMismatch, {}, {}};
                return false;
            }
            return true;
        });
    }

    bool Call(TDispatchId AId, std::optional<qint32> &AResult, TDispatchFailure &AFailure) override
    {
        return Serve(AId, true, AFailure, [&](const TMember &M) {
            const int Code = ((*FInner).*(M.Call))();
            AResult.reset();
            if (!Contains(FOptions.NoResult, M.Name))
                AResult = Code;
            return true;
        });
    }

private:
    static bool Contains(const QStringList &AList, const QString &AName)
    {
        return AList.contains(AName, Qt::CaseInsensitive);
    }

    // In the object's thread: the member AId, told to OnCall, raising when told to, of the kind
    // asked for (a method or a property); then AWork on it.
    bool Serve(TDispatchId AId, bool AMethod, TDispatchFailure &AFailure,
               const std::function<bool(const TMember &)> &AWork)
    {
        bool Ok = false;
        Run([&] {
            if (AId < 1 || AId > Members().size()) {
                AFailure = TDispatchFailure{MemberNotFound, {}, {}};
                return;
            }
            const TMember &M = Members()[AId - 1];
            if (FOptions.OnCall)
                FOptions.OnCall(M.Name);
            if (Raised(M.Name, AFailure))
                return;
            if (M.Method != AMethod) {
                AFailure = TDispatchFailure{MemberNotFound, {}, {}};
                return;
            }
            Ok = AWork(M);
        });
        return Ok;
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
        if (FHome)
            FHome->Run(AWork);
        else
            AWork();
    }

    TDispatchDoubleOptions FOptions;
    TApartment *FHome = nullptr; // none: on the caller's thread
    std::unique_ptr<TVirtualOrmel> FInner;
};

} // namespace

TDispatchCreator DispatchDoubleCreator(std::function<TDispatchDoubleOptions()> AOptions)
{
    return [AOptions = std::move(AOptions)](const QString &AClassName,
                                            QString &AError) -> std::unique_ptr<TDispatchObject> {
        if (AClassName.compare(DispatchDoubleClass, Qt::CaseInsensitive) != 0 || !VirtualBench().DriverInstalled()) {
            AError = QStringLiteral("класс не зарегистрирован (код 0x%1)")
                         .arg(quint32(ClassNotRegistered), 8, 16, QLatin1Char('0'));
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

#include "DispatchDouble.moc"
