#pragma once
// Waiting for a condition with a time limit, in every test program.

#include <QTest>

#include <functional>

// Processes events until ACondition holds or ATimeoutMs pass; true when it holds.
inline bool WaitFor(const std::function<bool()> &ACondition, int ATimeoutMs = 5000)
{
    return QTest::qWaitFor(ACondition, ATimeoutMs);
}
