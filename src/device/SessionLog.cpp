#include "device/SessionLog.h"

#include "device/SystemFiles.h"
#include "device/TextUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QSysInfo>

#include <cstring>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

constexpr int KeptDays = 30;
// A long device search on many ports writes before the next page change.
constexpr qsizetype BufferLimit = 64 * 1024;
// What waits, at most, for a disk that has no room.
constexpr qsizetype KeptLimit = 4 * 1024 * 1024;

// Set while this thread writes or tidies the log files: a Qt warning raised there must not come
// back into the log, whose lock the thread holds.
thread_local bool InsideFileWork = false;

struct TFileWork
{
    TFileWork() { InsideFileWork = true; }
    ~TFileWork() { InsideFileWork = false; }
};

const QString &Id()
{
    static const QString Value = QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, u'0');
    return Value;
}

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
        const TFileWork Work;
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
        const qint64 Before = OpenFileSize(Handle);
        // A line cut by an earlier failure that could not be taken back ends here.
        const QByteArray Data = CutLine ? '\n' + Buffer : Buffer;
        const qint64 Done = AppendToFile(Handle, Data.constData(), Data.size(), AProblem);
        bool Ok = Done == Data.size();
        if (Ok)
            CutLine = false;
        else if (Done > 0)
            CutLine = Before < 0 || !TruncateFile(Handle, Before);
        *AWritten = Ok;
        if (Ok && ASync)
            Ok = SyncFile(Handle, AProblem);
        CloseFile(Handle);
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
        const TFileWork Work;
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

namespace {
void RemoveSessionLogMessageHandler();
}

void CloseSessionLog()
{
    // Qt's messages after this (also from static destructors) no longer reach the log.
    RemoveSessionLogMessageHandler();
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
    S.Buffer += (Now.time().toString(QStringLiteral("HH:mm:ss.zzz")) + u' ' + Id() + u' ' + AText + u'\n').toUtf8();
    if (S.Buffer.size() >= S.FlushAt)
        S.Flush();
}

QString SessionLogId()
{
    return Id();
}

namespace {
QString OsUserName()
{
    // The account the program runs as, also when the environment says otherwise.
#ifdef _WIN32
    wchar_t Name[257];
    DWORD Size = DWORD(std::size(Name));
    if (GetUserNameW(Name, &Size) && Size > 1)
        return QString::fromWCharArray(Name, int(Size - 1));
    return qEnvironmentVariable("USERNAME");
#else
    if (const passwd *Entry = ::getpwuid(::geteuid()); Entry && Entry->pw_name)
        return QString::fromLocal8Bit(Entry->pw_name);
    return qEnvironmentVariable("USER", QStringLiteral("uid %1").arg(::geteuid()));
#endif
}

QString UtcOffsetText(const QDateTime &AWhen)
{
    const int Minutes = AWhen.offsetFromUtc() / 60;
    const int Absolute = qAbs(Minutes);
    return QStringLiteral("%1%2:%3")
        .arg(Minutes < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(Absolute / 60, 2, 10, QChar(u'0'))
        .arg(Absolute % 60, 2, 10, QChar(u'0'));
}

QtMessageHandler PreviousMessageHandler = nullptr;

void SessionLogMessageHandler(QtMsgType AType, const QMessageLogContext &AContext, const QString &AMessage)
{
    const char *Kind = nullptr;
    switch (AType) {
    case QtWarningMsg:
        Kind = "предупреждение";
        break;
    case QtCriticalMsg:
        Kind = "ошибка";
        break;
    case QtFatalMsg:
        Kind = "критическая ошибка";
        break;
    case QtDebugMsg:
    case QtInfoMsg:
        break;
    }
    if (Kind && !InsideFileWork) {
        QString Line = QStringLiteral("[Qt] ") + QString::fromUtf8(Kind);
        if (AContext.category && std::strcmp(AContext.category, "default") != 0)
            Line += QStringLiteral(" (") + QString::fromUtf8(AContext.category) + u')';
        LogSession(Line + QStringLiteral(": ") + SessionLogOneLine(AMessage));
        // A fatal error ends the program next: what it says must reach the file.
        if (AType == QtFatalMsg)
            FlushSessionLog();
    }
    if (PreviousMessageHandler)
        PreviousMessageHandler(AType, AContext, AMessage);
}

void RemoveSessionLogMessageHandler()
{
    const QtMessageHandler Current = qInstallMessageHandler(PreviousMessageHandler);
    if (Current != SessionLogMessageHandler)
        qInstallMessageHandler(Current); // another handler was installed after ours: it stays
}
} // namespace

void LogSessionStart(const QString &AProgram)
{
    QDateTime Now;
    {
        TSessionLogState &S = State();
        QMutexLocker Locker(&S.Lock);
        Now = S.Now();
    }
    LogSession(QStringLiteral("[сеанс] начат ") + Now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss "))
               + UtcOffsetText(Now) + QStringLiteral(", ") + AProgram + QStringLiteral(", пользователь ")
               + SessionLogOneLine(OsUserName()) + QStringLiteral(", компьютер ")
               + SessionLogOneLine(QSysInfo::machineHostName()) + QStringLiteral(", процесс ")
               + QString::number(QCoreApplication::applicationPid()) + QStringLiteral(", сеанс ") + Id());
}

void InstallSessionLogMessageHandler()
{
    const QtMessageHandler Previous = qInstallMessageHandler(SessionLogMessageHandler);
    if (Previous != SessionLogMessageHandler)
        PreviousMessageHandler = Previous;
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
