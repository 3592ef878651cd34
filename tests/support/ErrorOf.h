#pragma once
// The refusal an action raises, as a test reads it.

#include "base/Exceptions.h"

#include <QString>

#include <functional>

// The message of the program's exception that AAction raises; empty when it raises none. Any
// other exception goes on and fails the test.
inline QString ErrorOf(const std::function<void()> &AAction)
{
    try {
        AAction();
    } catch (const Exception &E) {
        return E.Message();
    }
    return QString();
}
