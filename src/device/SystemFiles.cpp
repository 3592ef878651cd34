#include "device/SystemFiles.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
std::atomic<TSyncFileCall> SyncCall{nullptr};

const QString &NotRegularText()
{
    static const QString Text = QStringLiteral("это не обычный файл (устройство, канал или сокет)");
    return Text;
}

const QString &FolderText()
{
    static const QString Text = QStringLiteral("это папка, а не файл");
    return Text;
}

#ifdef _WIN32
// The system's reason for the Windows error AError, in the words SystemErrorText gives for the
// same failures.
QString WindowsErrorText(DWORD AError)
{
    switch (AError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return SystemErrorText(ENOENT);
    case ERROR_ACCESS_DENIED:
        return SystemErrorText(EACCES);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return SystemErrorText(ENOSPC);
    case ERROR_FILE_TOO_LARGE:
        return SystemErrorText(EFBIG);
    case ERROR_IO_DEVICE:
        return SystemErrorText(EIO);
    case ERROR_WRITE_PROTECT:
        return SystemErrorText(EROFS);
    default:
        break;
    }
    wchar_t *Buffer = nullptr;
    const DWORD Length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, AError, 0, reinterpret_cast<wchar_t *>(&Buffer), 0, nullptr);
    QString System = Length && Buffer ? QString::fromWCharArray(Buffer, int(Length)).trimmed() : QString();
    if (Buffer)
        LocalFree(Buffer);
    if (System.endsWith(u'.'))
        System.chop(1);
    return System.isEmpty() ? QStringLiteral("системная ошибка %1").arg(AError)
                            : QStringLiteral("системная ошибка %1 (%2)").arg(AError).arg(System);
}

HANDLE SystemHandle(int AHandle)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(AHandle));
}
#endif
} // namespace

QString SystemErrorText(int AError)
{
    switch (AError) {
    case ENOENT:
        return QStringLiteral("файл не найден");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав доступа");
    case ENOSPC:
        return QStringLiteral("нет места на диске");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("превышена дисковая квота");
#endif
    case EFBIG:
        return QStringLiteral("файл слишком велик");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода");
    case EROFS:
        return QStringLiteral("диск только для чтения");
    case ELOOP:
        return QStringLiteral("это символьная ссылка");
    default:
        return QStringLiteral("системная ошибка %1 (%2)")
            .arg(AError)
            .arg(QString::fromLocal8Bit(std::strerror(AError)));
    }
}

int OpenRegularFile(const QString &AFileName, bool AAppend, bool ANoFollow, QString *AProblem)
{
    const auto Fail = [AProblem](const QString &AText) {
        if (AProblem)
            *AProblem = AText;
        return -1;
    };
    if (AFileName.isEmpty())
        return Fail(SystemErrorText(ENOENT));
#ifdef _WIN32
    // A link in the last place is opened itself, to be refused below.
    const std::wstring Name = QDir::toNativeSeparators(AFileName).toStdWString();
    const HANDLE File = CreateFileW(Name.c_str(), AAppend ? GENERIC_WRITE : GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    AAppend ? OPEN_ALWAYS : OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | (ANoFollow ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
    if (File == INVALID_HANDLE_VALUE) {
        const DWORD Error = GetLastError();
        // A folder is refused with "access denied": which it was is asked of the name.
        const DWORD Attributes = GetFileAttributesW(Name.c_str());
        if (Error == ERROR_ACCESS_DENIED && Attributes != INVALID_FILE_ATTRIBUTES
            && (Attributes & FILE_ATTRIBUTE_DIRECTORY))
            return Fail(FolderText());
        return Fail(WindowsErrorText(Error));
    }
    // What was opened is looked at, not the name: it may have changed in between.
    BY_HANDLE_FILE_INFORMATION Info;
    QString Problem;
    if (GetFileType(File) != FILE_TYPE_DISK)
        Problem = NotRegularText();
    else if (!GetFileInformationByHandle(File, &Info))
        Problem = WindowsErrorText(GetLastError());
    else if (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        Problem = FolderText();
    else if (ANoFollow && (Info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        Problem = SystemErrorText(ELOOP);
    int Handle = -1;
    if (Problem.isEmpty()) {
        Handle = _open_osfhandle(reinterpret_cast<intptr_t>(File), AAppend ? _O_APPEND : _O_RDONLY);
        if (Handle < 0)
            Problem = SystemErrorText(errno);
    }
    if (!Problem.isEmpty()) {
        CloseHandle(File);
        return Fail(Problem);
    }
    return Handle;
#else
    int Flags = O_NONBLOCK | O_CLOEXEC | (AAppend ? O_WRONLY | O_APPEND | O_CREAT : O_RDONLY);
    if (ANoFollow)
        Flags |= O_NOFOLLOW;
    int Handle;
    do
        Handle = ::open(QFile::encodeName(AFileName).constData(), Flags, 0600);
    while (Handle < 0 && errno == EINTR);
    // A FIFO opened for writing without a reader answers ENXIO at once, as a device without one.
    if (Handle < 0 && (errno == ENXIO || errno == ENODEV))
        return Fail(NotRegularText());
    if (Handle < 0)
        return Fail(errno == EISDIR ? FolderText() : SystemErrorText(errno));
    // What was opened is looked at, not the name: it may have changed in between.
    struct stat Info;
    QString Problem;
    if (::fstat(Handle, &Info) != 0)
        Problem = SystemErrorText(errno);
    else if (S_ISDIR(Info.st_mode))
        Problem = FolderText();
    else if (!S_ISREG(Info.st_mode))
        Problem = NotRegularText();
    else if (::fcntl(Handle, F_SETFL, ::fcntl(Handle, F_GETFL) & ~O_NONBLOCK) != 0)
        Problem = SystemErrorText(errno);
    if (!Problem.isEmpty()) {
        ::close(Handle);
        return Fail(Problem);
    }
    return Handle;
#endif
}

qint64 OpenFileSize(int AHandle)
{
#ifdef _WIN32
    LARGE_INTEGER Size;
    return GetFileSizeEx(SystemHandle(AHandle), &Size) ? qint64(Size.QuadPart) : -1;
#else
    struct stat Info;
    return ::fstat(AHandle, &Info) == 0 ? qint64(Info.st_size) : -1;
#endif
}

qint64 AppendToFile(int AHandle, const char *AData, qint64 ASize, QString *AProblem)
{
    qint64 Done = 0;
    while (Done < ASize) {
#ifdef _WIN32
        // At the end of the file as it is at each write, also when another program adds to it.
        OVERLAPPED AtEnd{};
        AtEnd.Offset = AtEnd.OffsetHigh = 0xFFFFFFFF;
        DWORD Count = 0;
        const DWORD Part = DWORD(qMin<qint64>(ASize - Done, 1 << 30));
        if (!WriteFile(SystemHandle(AHandle), AData + Done, Part, &Count, &AtEnd)) {
            if (AProblem)
                *AProblem = WindowsErrorText(GetLastError());
            break;
        }
        if (Count == 0) {
            if (AProblem)
                *AProblem = SystemErrorText(ENOSPC);
            break;
        }
#else
        const ssize_t Count = ::write(AHandle, AData + Done, size_t(ASize - Done));
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count <= 0) {
            if (AProblem)
                *AProblem = SystemErrorText(Count < 0 ? errno : ENOSPC);
            break;
        }
#endif
        Done += Count;
    }
    return Done;
}

bool TruncateFile(int AHandle, qint64 ASize)
{
#ifdef _WIN32
    return _chsize_s(AHandle, ASize) == 0;
#else
    return ::ftruncate(AHandle, off_t(ASize)) == 0;
#endif
}

void CloseFile(int AHandle)
{
#ifdef _WIN32
    _close(AHandle);
#else
    ::close(AHandle);
#endif
}

bool SyncFile(int AHandle, QString *AProblem)
{
    const TSyncFileCall Call = SyncCall.load();
    QString Problem;
#ifdef _WIN32
    if (Call) {
        if (Call(AHandle) != 0)
            Problem = SystemErrorText(errno);
    } else if (!FlushFileBuffers(SystemHandle(AHandle))) {
        Problem = WindowsErrorText(GetLastError());
    }
#else
    int Result;
    do
        Result = Call ? Call(AHandle) : ::fdatasync(AHandle);
    while (Result != 0 && errno == EINTR);
    if (Result != 0)
        Problem = SystemErrorText(errno);
#endif
    if (Problem.isEmpty())
        return true;
    if (AProblem)
        *AProblem = QStringLiteral("данные не записаны на диск: ") + Problem;
    return false;
}

void SetSyncFileCall(TSyncFileCall ACall)
{
    SyncCall.store(ACall);
}
