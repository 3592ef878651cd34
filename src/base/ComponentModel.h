#pragma once
// Initialises the component model for the calling thread. This platform has none, so there
// is nothing to do; the call marks the places where a thread starts using driver objects.
inline void InitializeComponentModel() {}
