#pragma once
// The automation driver of the Windows route suite: a COM object answering IDispatch by passing
// every name and value on to the dispatch double over the virtual register. The test program
// registers its class for itself, in each apartment that creates a driver object, and the wizard
// reaches it through the system's creator exactly as it reaches an installed driver.

#include "device/DispatchSeam.h"

#include <QString>

// The class the double is registered under, as the adapter is given it.
extern const QString ComDoubleClass;

// The system's creator, with the double's class registered in the calling thread's apartment
// first. AFreeThreaded: the object aggregates the free-threaded marshaler (calls from another
// apartment run on the caller's thread); otherwise they run on the creating thread.
TDispatchCreator ComDoubleCreator(bool AFreeThreaded);

// How many objects of the double COM asked for so far.
int ComDoubleObjectsMade();
