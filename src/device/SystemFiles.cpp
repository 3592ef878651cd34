#include "device/SystemFiles.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::atomic<TSyncFileCall> SyncCall{nullptr};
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
    case EDQUOT:
        return QStringLiteral("превышена дисковая квота");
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
        return Fail(QStringLiteral("файл не найден"));
    int Flags = O_NONBLOCK | O_CLOEXEC | (AAppend ? O_WRONLY | O_APPEND | O_CREAT : O_RDONLY);
    if (ANoFollow)
        Flags |= O_NOFOLLOW;
    int Handle;
    do
        Handle = ::open(QFile::encodeName(AFileName).constData(), Flags, 0600);
    while (Handle < 0 && errno == EINTR);
    // A FIFO opened for writing without a reader answers ENXIO at once, as a device without one.
    if (Handle < 0 && (errno == ENXIO || errno == ENODEV))
        return Fail(QStringLiteral("это не обычный файл (устройство, канал или сокет)"));
    if (Handle < 0)
        return Fail(errno == EISDIR ? QStringLiteral("это папка, а не файл") : SystemErrorText(errno));
    // What was opened is looked at, not the name: it may have changed in between.
    struct stat Info;
    QString Problem;
    if (::fstat(Handle, &Info) != 0)
        Problem = SystemErrorText(errno);
    else if (S_ISDIR(Info.st_mode))
        Problem = QStringLiteral("это папка, а не файл");
    else if (!S_ISREG(Info.st_mode))
        Problem = QStringLiteral("это не обычный файл (устройство, канал или сокет)");
    else if (::fcntl(Handle, F_SETFL, ::fcntl(Handle, F_GETFL) & ~O_NONBLOCK) != 0)
        Problem = SystemErrorText(errno);
    if (!Problem.isEmpty()) {
        ::close(Handle);
        return Fail(Problem);
    }
    return Handle;
}

bool SyncFile(int AHandle, QString *AProblem)
{
    const TSyncFileCall Call = SyncCall.load();
    int Result;
    do
        Result = Call ? Call(AHandle) : ::fdatasync(AHandle);
    while (Result != 0 && errno == EINTR);
    if (Result == 0)
        return true;
    if (AProblem)
        *AProblem = QStringLiteral("данные не записаны на диск: ") + SystemErrorText(errno);
    return false;
}

void SetSyncFileCall(TSyncFileCall ACall)
{
    SyncCall.store(ACall);
}
