#include "device/SessionLog.h"

#include "device/SystemFiles.h"
#include "device/TextUtils.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int KeptDays = 30;
// A long device search on many ports writes before the next page change.
constexpr qsizetype BufferLimit = 64 * 1024;
// What waits, at most, for a disk that has no room.
constexpr qsizetype KeptLimit = 4 * 1024 * 1024;

struct TSessionLogState
{
    QMutex Lock;
    bool Open = false;
    QString Folder;
    QString Error;
    QDate BufferDay;
    QByteArray Buffer;
    qsizetype FlushAt = BufferLimit;
    // The file ends in a line cut by a full disk.
    bool CutLine = false;
    std::function<QDateTime()> Clock;

    ~TSessionLogState() { Flush(); }

    QDateTime Now() const { return Clock ? Clock() : QDateTime::currentDateTime(); }

    // Writes the buffered lines to the day's file; ASync writes them through to the disk. Only
    // whole lines reach the file: a write the disk takes only in part is taken back, and its
    // lines stay in the buffer to be written again, whole, at the next flush.
    void Flush(bool ASync = false)
    {
        if (Buffer.isEmpty() && !ASync)
            return;
        if (Buffer.isEmpty() && Folder.isEmpty())
            return;
        const QString FileName =
            QDir(Folder).filePath(SessionLogFileName(BufferDay.isValid() ? BufferDay : Now().date()));
        QString Problem;
        bool Written = false;
        if (!QDir().mkpath(Folder)) {
            Error = QStringLiteral("Не удается создать папку журнала ") + QDir::toNativeSeparators(Folder);
        } else if (!WriteLines(FileName, ASync, &Written, &Problem)) {
            Error = QStringLiteral("Не удается записать журнал ") + QDir::toNativeSeparators(FileName)
                    + QStringLiteral(": ") + Problem;
            // Lines in the file but not synced are not written again.
            if (!Written) {
                KeepWithinLimit();
                FlushAt = Buffer.size() + BufferLimit;
                return;
            }
        } else {
            Error.clear();
        }
        Buffer.clear();
        FlushAt = BufferLimit;
    }

    // Only a regular file, not followed through a symbolic link: a FIFO in its place would hold
    // the wizard for good.
    bool WriteLines(const QString &AFileName, bool ASync, bool *AWritten, QString *AProblem)
    {
        const int Handle = OpenRegularFile(AFileName, true, true, AProblem);
        if (Handle < 0)
            return false;
        struct stat Info;
        const off_t Before = ::fstat(Handle, &Info) == 0 ? Info.st_size : -1;
        // A line cut by an earlier failure that could not be taken back ends here.
        const QByteArray Data = CutLine ? '\n' + Buffer : Buffer;
        bool Ok = true;
        for (qsizetype Done = 0; Ok && Done < Data.size();) {
            const ssize_t Count = ::write(Handle, Data.constData() + Done, size_t(Data.size() - Done));
            if (Count < 0 && errno == EINTR)
                continue;
            if (Count <= 0) {
                *AProblem = SystemErrorText(Count < 0 ? errno : ENOSPC);
                Ok = false;
                if (Done > 0)
                    CutLine = Before < 0 || ::ftruncate(Handle, Before) != 0;
                break;
            }
            Done += Count;
        }
        if (Ok)
            CutLine = false;
        *AWritten = Ok;
        if (Ok && ASync)
            Ok = SyncFile(Handle, AProblem);
        ::close(Handle);
        return Ok;
    }

    // Lines that wait for a disk with room: the newest are kept, whole.
    void KeepWithinLimit()
    {
        if (Buffer.size() <= KeptLimit)
            return;
        const qsizetype Start = Buffer.indexOf('\n', Buffer.size() - KeptLimit);
        Buffer.remove(0, Start < 0 ? Buffer.size() : Start + 1);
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
    if (S.Buffer.size() >= S.FlushAt)
        S.Flush();
}

void FlushSessionLog()
{
    TSessionLogState &S = State();
    QMutexLocker Locker(&S.Lock);
    S.Flush();
}

void SyncSessionLog()
{
    TSessionLogState &S = State();
    QMutexLocker Locker(&S.Lock);
    if (S.Open)
        S.Flush(true);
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
