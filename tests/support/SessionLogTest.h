#pragma once
// A session log of the test's own: open in a temporary folder while the test runs, its day
// files read back line by line.

#include "device/SessionLog.h"
#include "device/untDriver.h"
#include "emulator/VirtualRegister.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class TSessionLogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ResetVirtualRegisterForTest();
        Folder = Dir.filePath(QStringLiteral("log"));
        OpenSessionLog(Folder);
    }
    void TearDown() override
    {
        CloseSessionLog();
        SetSessionLogClock(nullptr);
        FreeDriver();
    }

    // Every line of every day file as it is on disk, files in date order.
    QStringList FileLines() const
    {
        QStringList Lines;
        const QStringList Names = QDir(Folder).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
        for (const QString &Name : Names)
            Lines += FileLines(Name);
        return Lines;
    }
    QStringList FileLines(const QString &AName) const
    {
        QFile File(QDir(Folder).filePath(AName));
        if (!File.open(QIODevice::ReadOnly))
            return {};
        QStringList Lines = QString::fromUtf8(File.readAll()).split(u'\n');
        if (!Lines.isEmpty() && Lines.last().isEmpty())
            Lines.removeLast();
        return Lines;
    }
    // Everything logged so far.
    QStringList Lines()
    {
        FlushSessionLog();
        return FileLines();
    }
    // The beginning of every line of this session, as a pattern: the time and the session's id.
    static QString LinePrefix() { return QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d\d\d )") + SessionLogId() + u' '; }
    // The events logged so far, without the time and the session's id; a line without them
    // fails the test.
    QStringList Events()
    {
        const QRegularExpression Prefix(LinePrefix());
        QStringList Result;
        for (QString Line : Lines()) {
            EXPECT_TRUE(Line.contains(Prefix)) << Line.toStdString();
            Result.append(Line.remove(Prefix));
        }
        return Result;
    }

    QTemporaryDir Dir;
    QString Folder;
};
