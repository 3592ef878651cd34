#pragma once
// The program's exceptions. A refusal or a failure carries a Russian message; the
// application-wide handler shows it in the standard error box.

#include <QString>

#include <exception>

class Exception : public std::exception
{
public:
    explicit Exception(QString AMessage) : FMessage(std::move(AMessage)), FUtf8(FMessage.toUtf8()) {}
    const QString &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// The silent kind: a stop request noticed by a worker.
class EAbort : public Exception
{
public:
    using Exception::Exception;
};

// The message of an exception for the user: ours as it is, any other by its what() text;
// for a nested exception the innermost message that is not empty.
QString ExceptionMessage(const std::exception &E);
