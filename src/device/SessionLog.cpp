#include "device/SessionLog.h"

#include "device/TextUtils.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

namespace {

constexpr int KeptDays = 30;
// A long device search on many ports writes before the next page change.
constexpr qsizetype BufferLimit = 64 * 1024;

struct TSessionLogState
{
    QMutex Lock;
    bool Open = false;
    QString Folder;
    QString Error;
    QDate BufferDay;
    QByteArray Buffer;
    std::function<QDateTime()> Clock;

    ~TSessionLogState() { Flush(); }

    QDateTime Now() const { return Clock ? Clock() : QDateTime::currentDateTime(); }

    void Flush()
    {
        if (Buffer.isEmpty())
            return;
        const QString FileName = QDir(Folder).filePath(SessionLogFileName(BufferDay));
        QFile File(FileName);
        if (!QDir().mkpath(Folder))
            Error = QStringLiteral("Не удается создать папку журнала ") + QDir::toNativeSeparators(Folder);
        else if (!File.open(QIODevice::WriteOnly | QIODevice::Append) || File.write(Buffer) != Buffer.size()
                 || !File.flush())
            Error = QStringLiteral("Не удается записать журнал ") + QDir::toNativeSeparators(FileName)
                    + QStringLiteral(": ") + File.errorString();
        else
            Error.clear();
        Buffer.clear();
    }

    void RemoveOldFiles(const QDate &AToday)
    {
        QDir Dir(Folder);
        const QDate Oldest = AToday.addDays(-(KeptDays - 1));
        const QStringList Names = Dir.entryList({QStringLiteral("session-*.log")}, QDir::Files);
        for (const QString &Name : Names) {
            const QDate Day = QDate::fromString(Name.mid(8, 10), QStringLiteral("yyyy-MM-dd"));
            // Only the day files of the log: "session-<a date>.log".
            if (Day.isValid() && Name == SessionLogFileName(Day) && Day < Oldest)
                Dir.remove(Name);
        }
    }
};

TSessionLogState &State()
{
    static TSessionLogState S;
    return S;
}

QString Escaped(const QString &AValue, bool AQuote)
{
    QString Result;
    Result.reserve(AValue.size() + 2);
    for (QChar C : AValue) {
        switch (C.unicode()) {
        case u'\r':
            Result += QStringLiteral("\\r");
            break;
        case u'\n':
            Result += QStringLiteral("\\n");
            break;
        case u'\t':
            Result += QStringLiteral("\\t");
            break;
        case u'\\':
            Result += AQuote ? QStringLiteral("\\\\") : QStringLiteral("\\");
            break;
        case u'"':
            Result += AQuote ? QStringLiteral("\\\"") : QStringLiteral("\"");
            break;
        default:
            // Every other control character and line or paragraph separator as \uXXXX: raw,
            // one would break the line or put a zero into the file.
            if (IsLineBreakOrControl(C))
                Result += QStringLiteral("\\u") + QString::number(C.unicode(), 16).rightJustified(4, u'0');
            else
                Result += C;
        }
    }
    return AQuote ? u'"' + Result + u'"' : Result;
}

} // namespace

QString DefaultSessionLogFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/log");
}

void OpenSessionLog(const QString &AFolder)
{
    TSessionLogState &S = State();
    QMutexLocker Locker(&S.Lock);
    S.Flush();
    S.Open = true;
    S.Folder = AFolder;
    S.Error.clear();
    if (!QDir().mkpath(AFolder)) {
        S.Error = QStringLiteral("Не удается создать папку журнала ") + QDir::toNativeSeparators(AFolder);
        return;
    }
    S.RemoveOldFiles(S.Now().date());
}

void CloseSessionLog()
{
    TSessionLogState &S = State();
    QMutexLocker Locker(&S.Lock);
    S.Flush();
    S.Open = false;
    S.Folder.clear();
}

bool SessionLogOpen()
{
    TSessionLogState &S = State();
    QMutexLocker Locker(&S.Lock);
    return S.Open;
}

QString SessionLogFolder()
{
    TSessionLogState &S = State();
    QMutexLocker Locker(&S.Lock);
    return S.Folder;
}

QString SessionLogError()
{
    TSessionLogState &S = State();
    QMutexLocker Locker(&S.Lock);
    return S.Error;
}

void LogSession(const QString &AText)
{
    TSessionLogState &S = State();
    QMutexLocker Locker(&S.Lock);
    if (!S.Open)
        return;
    const QDateTime Now = S.Now();
    // A session that runs past midnight goes on in the next day's file.
    if (!S.Buffer.isEmpty() && Now.date() != S.BufferDay)
        S.Flush();
    S.BufferDay = Now.date();
    S.Buffer += (Now.time().toString(QStringLiteral("HH:mm:ss.zzz")) + u' ' + AText + u'\n').toUtf8();
    if (S.Buffer.size() >= BufferLimit)
        S.Flush();
}

void FlushSessionLog()
{
    TSessionLogState &S = State();
    QMutexLocker Locker(&S.Lock);
    S.Flush();
}

QString SessionLogFileName(const QDate &ADay)
{
    return QStringLiteral("session-") + ADay.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
}

QString SessionLogQuoted(const QString &AValue)
{
    return Escaped(AValue, true);
}

QString SessionLogOneLine(const QString &AText)
{
    return Escaped(AText, false);
}

void SetSessionLogClock(std::function<QDateTime()> AClock)
{
    TSessionLogState &S = State();
    QMutexLocker Locker(&S.Lock);
    S.Clock = std::move(AClock);
}
