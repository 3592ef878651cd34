#include "files/TextFiles.h"

#include "base/Exceptions.h"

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
    case QFileDevice::NoError: Text = QStringLiteral("неизвестная ошибка"); break;
    case QFileDevice::ReadError: Text = QStringLiteral("ошибка чтения"); break;
    case QFileDevice::WriteError: Text = QStringLiteral("ошибка записи"); break;
    case QFileDevice::FatalError: Text = QStringLiteral("неустранимая ошибка"); break;
    case QFileDevice::ResourceError: Text = QStringLiteral("не хватает места или других ресурсов"); break;
    case QFileDevice::OpenError:
        if (AReading && !QFileInfo::exists(AFile.fileName()))
            return QStringLiteral("файл не найден");
        Text = QStringLiteral("не удалось открыть файл");
        break;
    case QFileDevice::AbortError: Text = QStringLiteral("операция прервана"); break;
    case QFileDevice::TimeOutError: Text = QStringLiteral("истекло время ожидания"); break;
    case QFileDevice::UnspecifiedError: Text = QStringLiteral("неизвестная ошибка"); break;
    case QFileDevice::RemoveError: Text = QStringLiteral("не удалось удалить файл"); break;
    case QFileDevice::RenameError: Text = QStringLiteral("не удалось переименовать файл"); break;
    case QFileDevice::PositionError: Text = QStringLiteral("ошибка позиционирования"); break;
    case QFileDevice::ResizeError: Text = QStringLiteral("не удалось изменить размер файла"); break;
    case QFileDevice::PermissionsError: Text = QStringLiteral("нет прав доступа"); break;
    case QFileDevice::CopyError: Text = QStringLiteral("не удалось скопировать файл"); break;
    }
    const QString System = AFile.errorString();
    if (!System.isEmpty() && System != QStringLiteral("Unknown error"))
        Text += QStringLiteral(" (") + System + u')';
    return Text;
}

void WriteFileAtomically(const QString &AFileName, const QByteArray &AData)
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
    if (Ok)
        Ok = File.commit();
    if (!Ok) {
        const QString Reason = FileErrorText(File, false);
        File.cancelWriting();
        throw Exception(QStringLiteral("Не удалось записать файл ") + Quoted(AFileName)
                        + QStringLiteral(": ") + Reason);
    }
}

QByteArray ReadWholeFile(const QString &AFileName)
{
    QFile File(AFileName);
    if (!File.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Не удалось открыть файл ") + Quoted(AFileName)
                        + QStringLiteral(": ") + FileErrorText(File, true));
    QByteArray Data = File.readAll();
    if (File.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Не удалось прочитать файл ") + Quoted(AFileName)
                        + QStringLiteral(": ") + FileErrorText(File, true));
    return Data;
}

QByteArray EncodeAnsiLines(const QStringList &ALines)
{
    static const QByteArray LineEnd("\r\n");
    QByteArray Result;
    for (qsizetype Index = 0; Index < ALines.size(); ++Index) {
        QString Line = ALines[Index];
        Line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        Line.replace(u'\r', u' ');
        Line.replace(u'\n', u' ');
        QStringEncoder Encoder("windows-1251", QStringConverter::Flag::Stateless);
        const QByteArray Bytes = Encoder.encode(Line);
        if (Encoder.hasError()) {
            // Find the first character that has no place in the code page, to name it.
            for (char32_t CodePoint : Line.toUcs4()) {
                const QString Char = QString::fromUcs4(&CodePoint, 1);
                QStringEncoder One("windows-1251", QStringConverter::Flag::Stateless);
                const QByteArray Encoded = One.encode(Char);
                if (One.hasError())
                    throw Exception(QStringLiteral("символ ") + Quoted(Char) + QStringLiteral(" (")
                                    + CodePointText(CodePoint) + QStringLiteral(") в строке ")
                                    + QString::number(Index + 1)
                                    + QStringLiteral(" нельзя записать в кодировке Windows-1251"));
            }
            throw Exception(QStringLiteral("строку ") + QString::number(Index + 1)
                            + QStringLiteral(" нельзя записать в кодировке Windows-1251"));
        }
        Result += Bytes;
        Result += LineEnd;
    }
    return Result;
}

void WriteAnsiTextFile(const QString &AFileName, const QStringList &ALines)
{
    QByteArray Data;
    try {
        Data = EncodeAnsiLines(ALines);
    } catch (const Exception &E) {
        throw Exception(QStringLiteral("Не удалось записать файл ") + Quoted(AFileName)
                        + QStringLiteral(": ") + E.Message());
    }
    WriteFileAtomically(AFileName, Data);
}
