#pragma once
// A string shared between a worker thread and the UI thread: every read copies it and every
// write assigns it under the lock.

#include <QString>

#include <mutex>

class TThreadString
{
public:
    TThreadString() = default;
    TThreadString(const TThreadString &) = delete;
    TThreadString &operator=(const TThreadString &) = delete;

    QString Value() const;
    void SetValue(const QString &AValue);

private:
    QString FValue;
    mutable std::mutex FLock;
};
