#pragma once
// Initialises the component model for the calling thread; the call marks the places where a
// thread starts using driver objects. On Windows the thread enters a single-threaded apartment
// (once; left again when the thread ends) and a failure raises with the system's text; other
// platforms have no component model, so there is nothing to do.

#include <QString>

#ifdef _WIN32
void InitializeComponentModel();
// The system's text for a status code (an HRESULT or a Win32 error), with the code in hex.
QString SystemMessageText(long ACode);
#else
inline void InitializeComponentModel() {}
#endif
