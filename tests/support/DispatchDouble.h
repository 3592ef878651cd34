#pragma once
// A stand-in for an installed automation driver: an object of the dispatch seam that knows only
// names and variants and forwards every property and method to a driver object of the virtual
// register. The driver adapter reaches it exactly as it reaches the system's objects, so every
// route can run through adapter and seam on any platform. Options make it behave as drivers do
// when things go wrong.

#include "device/DispatchSeam.h"
#include "device/OrmelLib_TLB.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The class name the double answers to; any other class is not registered.
inline const QString DispatchDoubleClass = QStringLiteral("Ormel.TestDouble");

struct TDispatchDoubleOptions
{
    enum TThreads
    {
        // Every call runs on the caller's thread (a free-threaded driver).
        CallerThread,
        // Every call runs in the object's apartment and waits there (an apartment-threaded
        // driver): an object made on the window's thread lives there, and a call from another
        // thread waits until the window's thread delivers it; an object made on any other
        // thread lives on one shared host thread of its own, as the system puts an
        // apartment-threaded object made by a thread outside any single-threaded apartment.
        Apartment
    };
    TThreads Threads = CallerThread;
    QStringList Lacking;     // names the object does not know
    QStringList NoResult;    // methods that return no value (the code stays in ResultCode)
    QStringList RefusedPuts; // properties whose writes are refused (the value never arrives)
    // Names whose get, put or call raises this exception.
    QHash<QString, TDispatchFailure> Raising;
    // Seconds added to every date handed out: an automation date seldom holds a time exactly.
    double DateErrorSeconds = 0;
    // Empty strings handed out as an empty value, as a null string comes.
    bool NullStrings = false;
    // Told of every get, put and call by its name, on the thread the call runs on.
    std::function<void(const QString &AName)> OnCall;
};

// The creator of the double's objects: DispatchDoubleClass only, while the bench has the driver
// installed; each object gets the options AOptions gives at its creation.
TDispatchCreator DispatchDoubleCreator(std::function<TDispatchDoubleOptions()> AOptions);

// One object of the double, for the tests of the adapter's conversions.
std::unique_ptr<TDispatchObject> MakeDispatchDouble(const TDispatchDoubleOptions &AOptions);

// The driver factory of the tests that run through adapter and double: the adapter over
// DispatchDoubleClass, with the options AOptions.
void InstallDispatchDouble(const TDispatchDoubleOptions &AOptions);

// How many objects of the double were made so far (the proof that a program ran through it).
int DispatchDoubleObjectsMade();

// The threading mode the route programs run the double in, from the environment variable
// WIZARD_DISPATCH_THREADS ("apartment" or "caller"); nothing when it is not set.
std::optional<TDispatchDoubleOptions::TThreads> DispatchThreadsFromEnvironment();
