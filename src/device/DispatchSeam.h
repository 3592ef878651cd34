#pragma once
// The seam between the wizard and an automation driver reached by late binding: an object that
// knows only names and values. The Windows build implements it over the system's dispatch
// interface; the tests implement it over the virtual register. The driver adapter (ComOrmel.h)
// is written against this seam alone and compiles on every platform.
//
// Values at the seam, as an automation driver hands them:
//   integers  QVariant of qint32 (QMetaType::Int)
//   booleans  QVariant of bool
//   strings   QVariant of QString (UTF-16; a null string stands for an empty one)
//   dates     QVariant of TOleDate
// A property of a variant type (ModelParamValue) comes as whichever of these the driver chose.

#include <QDate>
#include <QMetaType>
#include <QString>
#include <QTime>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// An OLE Automation date: days from midnight of 30 December 1899, the time of day in the
// fraction (for dates before that day the fraction still counts forward from midnight). No
// time zone: it is the register's own clock.
struct TOleDate
{
    double Days = 0;
    friend bool operator==(const TOleDate &, const TOleDate &) = default;
};
Q_DECLARE_METATYPE(TOleDate)

// Conversions of the register's calendar date and time of day. An invalid ATime counts as
// midnight; an invalid ADate gives day 0.
TOleDate OleDateFrom(const QDate &ADate, const QTime &ATime = QTime(0, 0));
// The day and the time of day of ADate taken to the nearest second (a double does not hold most
// times exactly: 14:07:09 comes as a hair before or after). An invalid date (NaN, out of range)
// gives a null QDate / QTime.
QDate OleDateDay(const TOleDate &ADate);
QTime OleDateTimeOfDay(const TOleDate &ADate);

// Why a call failed: the code (the system's status code, or the one the driver's exception
// carried), the exception's source and description (empty when there were none).
struct TDispatchFailure
{
    qint32 Code = 0;
    QString Source;
    QString Description;
};

// The number a name was looked up as; valid for the object that gave it.
using TDispatchId = qint32;

// One driver object. Each call is synchronous. An object may be called from any thread; the
// implementation brings the call to where the object lives (the apartment that created it).
class TDispatchObject
{
public:
    TDispatchObject() = default;
    TDispatchObject(const TDispatchObject &) = delete;
    TDispatchObject &operator=(const TDispatchObject &) = delete;
    virtual ~TDispatchObject() = default;

    // The id of the property or method AName; nothing when the object has no such name.
    virtual std::optional<TDispatchId> Find(const QString &AName) = 0;
    // Reads a property into AValue. False, with AFailure filled, when the call failed.
    virtual bool Get(TDispatchId AId, QVariant &AValue, TDispatchFailure &AFailure) = 0;
    // Writes a property. False, with AFailure filled, when the object refused the value.
    virtual bool Put(TDispatchId AId, const QVariant &AValue, TDispatchFailure &AFailure) = 0;
    // Calls a method without arguments. AResult: its result as an integer, or nothing when the
    // method returned no value (or one that is not an integer). False, with AFailure filled,
    // when the call failed.
    virtual bool Call(TDispatchId AId, std::optional<qint32> &AResult, TDispatchFailure &AFailure) = 0;
};

// Creates a driver object of the class AClassName (a ProgID, or a CLSID in braces). Null, with a
// Russian text in AError, when it cannot be created.
using TDispatchCreator = std::function<std::unique_ptr<TDispatchObject>(const QString &AClassName, QString &AError)>;

// The system's creator: on Windows, the installed automation class of that name, created for the
// calling thread (whose apartment InitializeComponentModel has entered); elsewhere there is none
// and it always fails. Defined by the platform's binding file: DispatchSystemNone.cpp outside
// Windows, the Windows binding (a file compiled only under _WIN32) there.
std::unique_ptr<TDispatchObject> CreateSystemDispatchObject(const QString &AClassName, QString &AError);
