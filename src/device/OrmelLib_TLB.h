#pragma once
// The register driver interface. Pattern: set input properties, call a method, read its
// result code and the output properties. Every implementation (the virtual register, a driver
// for real hardware) derives from TOrmel; the wizard code sees only this class.

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

#include <functional>
#include <memory>

// type, name, initial value
#define TORMEL_PROPERTIES(X)                     \
    /* connection */                             \
    X(int, ConnectionType, 0)                    \
    X(int, ProtocolType, 0)                      \
    X(int, ComNumber, 1)                         \
    X(int, PortNumber, 1)                        \
    X(int, BaudRate, 6)                          \
    X(int, Timeout, 100)                         \
    X(int, SearchTimeout, 600)                   \
    X(int, MaxCommandSendCount, 1)               \
    X(int, MaxAnswerReadCount, 1)                \
    X(QString, ComputerName, QString())          \
    X(bool, UseIPAddress, false)                 \
    X(int, TCPPort, 0)                           \
    X(int, TCPConnectionTimeout, 0)              \
    X(int, Password, 0)                          \
    X(int, SysAdminPassword, 0)                  \
    X(bool, OFDExchangeSuspended, false)         \
    /* result of the last method */              \
    X(int, ResultCode, 0)                        \
    X(QString, ResultCodeDescription, QString()) \
    /* identity */                               \
    X(int, UModel, 0)                            \
    X(QString, UDescription, QString())          \
    X(QString, SerialNumber, QString())          \
    X(QDate, ECRSoftDate, QDate())               \
    X(QString, ECRSoftVersion, QString())        \
    X(int, ModelParamNumber, 0)                  \
    X(QVariant, ModelParamValue, QVariant())     \
    X(int, DriverMajorVersion, 0)                \
    X(int, DriverMinorVersion, 0)                \
    X(int, DriverRelease, 0)                     \
    X(int, DriverBuild, 0)                       \
    /* tables */                                 \
    X(int, TableNumber, 0)                       \
    X(int, RowNumber, 0)                         \
    X(int, FieldNumber, 0)                       \
    X(bool, FieldType, false)                    \
    X(int, ValueOfFieldInteger, 0)               \
    X(QString, ValueOfFieldString, QString())    \
    /* fiscal storage */                         \
    X(QString, FNSoftVersion, QString())         \
    X(int, SessionNumber, 0)                     \
    X(int, MessageCount, 0)                      \
    X(int, FNWarningFlags, 0)                    \
    X(int, FNState, 0)                           \
    X(int, TagNumber, 0)                         \
    X(int, TagType, 0)                           \
    X(int, TagValueInt, 0)                       \
    X(QString, TagValueStr, QString())           \
    X(QString, INN, QString())                   \
    X(QString, KKTRegistrationNumber, QString()) \
    X(int, TaxType, 0)                           \
    X(int, WorkMode, 0)                          \
    X(int, RegistrationReasonCode, 0)            \
    X(int, ReportTypeInt, 0)                     \
    X(int, DocumentNumber, 0)                    \
    X(QString, FiscalSignAsString, QString())    \
    X(QDate, Date, QDate())                      \
    X(QTime, Time, QTime())                      \
    /* printing */                               \
    X(QString, StringForPrinting, QString())     \
    X(int, FontType, 1)                          \
    X(int, PrintWidth, 0)                        \
    X(int, CharWidth, 0)                         \
    X(int, StringQuantity, 1)                    \
    X(bool, CutType, false)

#define TORMEL_METHODS(X)          \
    X(Disconnect)                  \
    X(LockPort)                    \
    X(UnlockPort)                  \
    X(GetDeviceMetrics)            \
    X(ReadSerialNumber)            \
    X(SetSerialNumber)             \
    X(GetECRStatus)                \
    X(ReadDateTime)                \
    X(SetDateTime)                 \
    X(ReadModelParamValue)         \
    X(ShowProperties)              \
    X(ReadTable)                   \
    X(WriteTable)                  \
    X(GetFieldStruct)              \
    X(FNGetSerial)                 \
    X(FNGetVersion)                \
    X(FNGetStatus)                 \
    X(FNFindDocument)              \
    X(FNGetCurrentSessionParams)   \
    X(FNGetFiscalizationResult)    \
    X(FNGetInfoExchangeStatus)     \
    X(FNGetExpirationTime)         \
    X(FNBeginRegistrationReport)   \
    X(FNBuildRegistrationReport)   \
    X(FNBuildReregistrationReport) \
    X(FNCancelDocument)            \
    X(FNCloseFiscalMode)           \
    X(FNSendTag)                   \
    X(PrintString)                 \
    X(GetFontMetrics)              \
    X(FeedDocument)                \
    X(CutCheck)                    \
    X(WaitForPrinting)

// ConnectionType: a serial port (ComNumber at BaudRate) or TCP (ComputerName, TCPPort).
constexpr int OrmelConnectionSerial = 0;
constexpr int OrmelConnectionTcp = 6;

// The result of a command whose serial port or TCP session is held by someone else (another
// program, or another driver object of this one).
constexpr int OrmelResultPortBusy = -3;
// The result of a table access to a field the register does not have.
constexpr int OrmelResultNoSuchField = 93;
// The result of a document command while no document is open ("Документ не открыт").
constexpr int OrmelResultNoDocument = 12;

// The fiscal storage's phase, as FNGetStatus reports it in FNState.
enum class TFNState
{
    NotRegistered = 0,
    Registered = 1,
    ArchiveClosed = 2
};

// Warning flags of a fiscal storage, as FNGetStatus reports them in FNWarningFlags.
namespace FNWarning {
constexpr int UrgentReplacement = 1; // replace the storage at once (also 3 days before its end)
constexpr int ValidityEnding = 2;    // the validity ends within 30 days
constexpr int MemoryNearlyFull = 4;  // the storage's memory is 90 % full
constexpr int UnsentLimit = 8;       // a document has waited 30 days for the ОФД
} // namespace FNWarning

class TOrmel
{
public:
    TOrmel() = default;
    TOrmel(const TOrmel &) = delete;
    TOrmel &operator=(const TOrmel &) = delete;
    virtual ~TOrmel() = default;

    // Each property: a getter Name() and a setter SetName(v). Implementations may override
    // either side (a property computed by the device, a setter with a side effect).
#define TORMEL_DECLARE_PROPERTY(type, name, init) \
    virtual type name() const                     \
    {                                             \
        return F##name;                           \
    }                                             \
    virtual void Set##name(const type &AValue)    \
    {                                             \
        F##name = AValue;                         \
    }
    TORMEL_PROPERTIES(TORMEL_DECLARE_PROPERTY)
#undef TORMEL_DECLARE_PROPERTY

    // Each method returns the result code, also left in ResultCode:
    // 0 success, below 0 no answer from the device, above 0 an error the device reported.
#define TORMEL_DECLARE_METHOD(name) virtual int name() = 0;
    TORMEL_METHODS(TORMEL_DECLARE_METHOD)
#undef TORMEL_DECLARE_METHOD

protected:
#define TORMEL_DECLARE_FIELD(type, name, init) type F##name = init;
    TORMEL_PROPERTIES(TORMEL_DECLARE_FIELD)
#undef TORMEL_DECLARE_FIELD
};

// Makes a new driver object; throws when no driver is installed. The program installs the
// virtual register's factory at start-up; a driver for real hardware would install its own.
// While the session log is open the object comes wrapped in a TLoggedOrmel.
using TOrmelFactory = std::function<std::unique_ptr<TOrmel>()>;
// A factory may raise with the reason it has no object (a class that cannot be created); the
// reason is kept for OrmelFactoryFailure and written to the session log.
void SetOrmelFactory(TOrmelFactory AFactory);
std::unique_ptr<TOrmel> CreateOrmel();
// Why the factory gave no object at the last CreateOrmel, on any thread; empty when that one
// succeeded or the factory gave no reason.
QString OrmelFactoryFailure();
