// The wizard's files through the system's own calls on Windows: only a disk file is opened, a
// link in the last place is refused for the log, and appending, cutting and syncing work on the
// handle the file layer gives.

#include "device/SystemFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <windows.h>

#ifndef SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
#define SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE 0x2
#endif

namespace {

QByteArray Contents(const QString &AFileName)
{
    QFile File(AFileName);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(TSystemFiles, OnlyARegularFileIsOpened)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Regular = Dir.filePath(QStringLiteral("regular.txt"));
    {
        QFile File(Regular);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write("text");
    }
    struct TCase
    {
        QString Name;
        bool Append;
        QString Problem; // empty: opened
    };
    const TCase Cases[] = {
        {Regular, false, {}},
        {Regular, true, {}},
        {Dir.filePath(QStringLiteral("missing.txt")), false, QStringLiteral("файл не найден")},
        {Dir.filePath(QStringLiteral("no folder/missing.txt")), true, QStringLiteral("файл не найден")},
        {Dir.path(), false, QStringLiteral("это папка, а не файл")},
        {Dir.path(), true, QStringLiteral("это папка, а не файл")},
        {QStringLiteral("NUL"), false, QStringLiteral("это не обычный файл (устройство, канал или сокет)")},
        {QStringLiteral("NUL"), true, QStringLiteral("это не обычный файл (устройство, канал или сокет)")},
        {QString(), false, QStringLiteral("файл не найден")},
    };
    for (const TCase &Case : Cases) {
        const std::string Name = Case.Name.toStdString() + (Case.Append ? " append" : " read");
        QString Problem;
        const int Handle = OpenRegularFile(Case.Name, Case.Append, true, &Problem);
        EXPECT_EQ(Handle >= 0, Case.Problem.isEmpty()) << Name;
        EXPECT_EQ(Problem, Case.Problem) << Name;
        if (Handle >= 0) {
            EXPECT_EQ(OpenFileSize(Handle), 4) << Name;
            CloseFile(Handle);
        }
    }
    EXPECT_EQ(Contents(Regular), "text");
}

TEST(TSystemFiles, AppendsAtTheEndCutsAndSyncs)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Log = Dir.filePath(QStringLiteral("session.log"));
    QString Problem;
    const int Handle = OpenRegularFile(Log, true, true, &Problem);
    ASSERT_GE(Handle, 0) << Problem.toStdString();
    EXPECT_EQ(OpenFileSize(Handle), 0);
    EXPECT_EQ(AppendToFile(Handle, "first\n", 6, &Problem), 6);
    // Another program adding to the file meanwhile: the next lines go after its own.
    {
        QFile Other(Log);
        ASSERT_TRUE(Other.open(QIODevice::Append));
        Other.write("other\n");
    }
    EXPECT_EQ(AppendToFile(Handle, "second\n", 7, &Problem), 7);
    EXPECT_EQ(OpenFileSize(Handle), 19);
    EXPECT_TRUE(SyncFile(Handle, &Problem)) << Problem.toStdString();
    EXPECT_TRUE(TruncateFile(Handle, 12));
    EXPECT_EQ(AppendToFile(Handle, "third\n", 6, &Problem), 6);
    CloseFile(Handle);
    EXPECT_EQ(Contents(Log), "first\nother\nthird\n");

    // Opened again for appending: the file is kept and added to.
    const int Again = OpenRegularFile(Log, true, true, &Problem);
    ASSERT_GE(Again, 0) << Problem.toStdString();
    EXPECT_EQ(AppendToFile(Again, "fourth\n", 7, &Problem), 7);
    CloseFile(Again);
    EXPECT_EQ(Contents(Log), "first\nother\nthird\nfourth\n");
}

TEST(TSystemFiles, ALinkInTheLastPlaceIsNotFollowedForTheLog)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Target = Dir.filePath(QStringLiteral("target.txt"));
    {
        QFile File(Target);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write("kept");
    }
    const QString Link = Dir.filePath(QStringLiteral("link.log"));
    const std::wstring LinkName = QDir::toNativeSeparators(Link).toStdWString();
    // wine answers success without making the link.
    if (!CreateSymbolicLinkW(LinkName.c_str(), QDir::toNativeSeparators(Target).toStdWString().c_str(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)
        || GetFileAttributesW(LinkName.c_str()) == INVALID_FILE_ATTRIBUTES
        || !(GetFileAttributesW(LinkName.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT))
        GTEST_SKIP() << "no symbolic link can be made here";
    QString Problem;
    EXPECT_EQ(OpenRegularFile(Link, true, true, &Problem), -1);
    EXPECT_EQ(Problem, QStringLiteral("это символьная ссылка"));
    EXPECT_EQ(Contents(Target), "kept");
    // Read through the link where it is followed.
    const int Handle = OpenRegularFile(Link, false, false, &Problem);
    ASSERT_GE(Handle, 0) << Problem.toStdString();
    EXPECT_EQ(OpenFileSize(Handle), 4);
    CloseFile(Handle);
}
