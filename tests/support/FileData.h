#pragma once
// The files the program writes, read back: their bytes, and the Windows-1251 text with CR LF
// that the report files are written in.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

// The bytes of a file; a text that no file has when there is none.
inline QByteArray FileBytes(const QString &AFileName)
{
    QFile File(AFileName);
    if (!File.open(QIODevice::ReadOnly))
        return QByteArray("<missing file>");
    return File.readAll();
}

// ALines in Windows-1251, each ended by CR LF.
inline QByteArray Cp1251Lines(const QStringList &ALines)
{
    QStringEncoder Encoder("windows-1251");
    QByteArray Result;
    for (const QString &Line : ALines)
        Result += QByteArray(Encoder(Line)) + "\r\n";
    return Result;
}

// The text of a Windows-1251 file, line breaks as they are.
inline QString Cp1251FileText(const QString &AFileName)
{
    QStringDecoder Decoder("windows-1251");
    return Decoder.decode(FileBytes(AFileName));
}
