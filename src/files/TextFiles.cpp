#include "files/TextFiles.h"

#include "base/Exceptions.h"
#include "device/SessionLog.h"
#include "device/SystemFiles.h"
#include "device/TextUtils.h"
#include "registration/RegCodes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

namespace {

QString Quoted(const QString &AText)
{
    return u'"' + AText + u'"';
}

QString CodePointText(char32_t ACodePoint)
{
    return QStringLiteral("U+") + QString::number(uint(ACodePoint), 16).toUpper().rightJustified(4, u'0');
}

} // namespace

QString FileErrorText(const QFileDevice &AFile, bool AReading)
{
    QString Text;
    switch (AFile.error()) {
    case QFileDevice::NoError:
        Text = QStringLiteral("неизвестная ошибка");
        break;
    case QFileDevice::ReadError:
        Text = QStringLiteral("ошибка чтения");
        break;
    case QFileDevice::WriteError:
        Text = QStringLiteral("ошибка записи");
        break;
    case QFileDevice::FatalError:
        Text = QStringLiteral("неустранимая ошибка");
        break;
    case QFileDevice::ResourceError:
        Text = QStringLiteral("не хватает места или других ресурсов");
        break;
    case QFileDevice::OpenError:
        if (AReading && !QFileInfo::exists(AFile.fileName()))
            return QStringLiteral("файл не найден");
        Text = QStringLiteral("не удалось открыть файл");
        break;
    case QFileDevice::AbortError:
        Text = QStringLiteral("операция прервана");
        break;
    case QFileDevice::TimeOutError:
        Text = QStringLiteral("истекло время ожидания");
        break;
    case QFileDevice::UnspecifiedError:
        Text = QStringLiteral("неизвестная ошибка");
        break;
    case QFileDevice::RemoveError:
        Text = QStringLiteral("не удалось удалить файл");
        break;
    case QFileDevice::RenameError:
        Text = QStringLiteral("не удалось переименовать файл");
        break;
    case QFileDevice::PositionError:
        Text = QStringLiteral("ошибка позиционирования");
        break;
    case QFileDevice::ResizeError:
        Text = QStringLiteral("не удалось изменить размер файла");
        break;
    case QFileDevice::PermissionsError:
        Text = QStringLiteral("нет прав доступа");
        break;
    case QFileDevice::CopyError:
        Text = QStringLiteral("не удалось скопировать файл");
        break;
    }
    const QString System = AFile.errorString();
    if (!System.isEmpty() && System != QStringLiteral("Unknown error"))
        Text += QStringLiteral(" (") + System + u')';
    return Text;
}

void WriteFileAtomically(const QString &AFileName, const QByteArray &AData)
{
    QString Reason;
    if (!TryWriteFileAtomically(AFileName, AData, &Reason))
        throw Exception(QStringLiteral("Не удалось записать файл ") + Quoted(AFileName) + QStringLiteral(": ")
                        + Reason);
}

bool TryWriteFileAtomically(const QString &AFileName, const QByteArray &AData, QString *AReason)
{
    QSaveFile File(AFileName);
    // Unbuffered, so that a short write shows here: a buffered one can lose its tail
    // unnoticed when the file system refuses part of it.
    bool Ok = File.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qint64 Done = 0; Ok && Done < AData.size();) {
        const qint64 Count = File.write(AData.constData() + Done, AData.size() - Done);
        Ok = Count > 0;
        Done += Count;
    }
    // On the disk before it takes the old file's place: the commit's own sync ignores a failure.
    QString SyncProblem;
    if (Ok && !SyncFile(File.handle(), &SyncProblem)) {
        File.cancelWriting();
        if (AReason)
            *AReason = SyncProblem;
        return false;
    }
    if (Ok)
        Ok = File.commit();
    const QString Shown = SessionLogOneLine(QDir::toNativeSeparators(QFileInfo(AFileName).absoluteFilePath()));
    if (!Ok) {
        const QString Reason = FileErrorText(File, false);
        if (AReason)
            *AReason = Reason;
        File.cancelWriting();
        LogSession(QStringLiteral("[файл] не записан: ") + Shown + QStringLiteral(": ") + SessionLogOneLine(Reason));
    } else {
        // What was written, so that a file shown later can be told to be this one.
        LogSession(QStringLiteral("[файл] записан: ") + Shown + QStringLiteral(", %1 байт, SHA-256 ").arg(AData.size())
                   + QString::fromLatin1(QCryptographicHash::hash(AData, QCryptographicHash::Sha256).toHex()));
    }
    return Ok;
}

bool TryReadRegularFile(const QString &AFileName, qint64 AMaxSize, QByteArray *AData, QString *AProblem)
{
    const auto Fail = [AProblem](const QString &AText) {
        if (AProblem)
            *AProblem = AText;
        return false;
    };
    const QString TooLarge = AMaxSize % (1024 * 1024) == 0
                                 ? QStringLiteral("файл больше %1 МБ").arg(AMaxSize / (1024 * 1024))
                                 : QStringLiteral("файл больше %1 байт").arg(AMaxSize);
    QString Problem;
    const int Handle = OpenRegularFile(AFileName, false, false, &Problem);
    if (Handle < 0)
        return Fail(Problem);
    QFile File;
    if (!File.open(Handle, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        CloseFile(Handle);
        return Fail(FileErrorText(File, true));
    }
    if (File.size() > AMaxSize)
        return Fail(TooLarge);
    // No more than the limit allows, also when the file grew since it was looked at.
    QByteArray Data = File.read(AMaxSize + 1);
    if (File.error() != QFileDevice::NoError)
        return Fail(FileErrorText(File, true));
    if (Data.size() > AMaxSize)
        return Fail(TooLarge);
    if (AData)
        *AData = std::move(Data);
    return true;
}

QByteArray ReadWholeFile(const QString &AFileName, qint64 AMaxSize)
{
    QByteArray Data;
    QString Problem;
    if (!TryReadRegularFile(AFileName, AMaxSize, &Data, &Problem))
        throw Exception(QStringLiteral("Не удалось открыть файл ") + Quoted(AFileName) + QStringLiteral(": ")
                        + Problem);
    return Data;
}

QByteArray EncodeAnsiLines(const QStringList &ALines, TReplacedChars *AReplaced)
{
    static const QByteArray LineEnd("\r\n");
    QByteArray Result;
    for (const QString &Value : ALines) {
        const QString Line = OneLineText(Value);
        QStringEncoder Encoder("windows-1251", QStringConverter::Flag::Stateless);
        const QByteArray Bytes = Encoder.encode(Line);
        if (!Encoder.hasError()) {
            Result += Bytes;
        } else {
            // Character by character, so that each one the code page lacks becomes one "?",
            // also when it takes two UTF-16 units.
            for (char32_t CodePoint : Line.toUcs4()) {
                if (!IsWindows1251Char(CodePoint)) {
                    Result += '?';
                    if (AReplaced && !AReplaced->contains(CodePoint))
                        AReplaced->append(CodePoint);
                    continue;
                }
                QStringEncoder One("windows-1251", QStringConverter::Flag::Stateless);
                Result += One.encode(QString::fromUcs4(&CodePoint, 1));
            }
        }
        Result += LineEnd;
    }
    return Result;
}

TReplacedChars WriteAnsiTextFile(const QString &AFileName, const QStringList &ALines)
{
    TReplacedChars Replaced;
    WriteFileAtomically(AFileName, EncodeAnsiLines(ALines, &Replaced));
    return Replaced;
}

QString ReplacedCharsNotice(const QString &AFileName, const TReplacedChars &AChars)
{
    if (AChars.isEmpty())
        return QString();
    // A long list helps nobody: the first few name the problem.
    constexpr qsizetype Shown = 10;
    QStringList Names;
    for (qsizetype I = 0; I < AChars.size() && I < Shown; ++I) {
        const char32_t CodePoint = AChars[I];
        Names.append(Quoted(QString::fromUcs4(&CodePoint, 1)) + QStringLiteral(" (") + CodePointText(CodePoint) + u')');
    }
    QString List = Names.join(QStringLiteral(", "));
    if (AChars.size() > Shown)
        List += QStringLiteral(" и еще ") + QString::number(AChars.size() - Shown);
    return QStringLiteral("Файл ") + Quoted(AFileName) + QStringLiteral(" сохранен, но ")
           + (AChars.size() == 1 ? QStringLiteral("символ, которого нет в кодировке Windows-1251, записан")
                                 : QStringLiteral("символы, которых нет в кодировке Windows-1251, записаны"))
           + QStringLiteral(" знаком \"?\": ") + List;
}
