// The session log against what the disk and the file system do to it: a FIFO, a link or a folder
// in the place of the day file, a full disk, and a kill during the registration. The log never
// holds the wizard, never holds a cut line and keeps the registration's lines on the disk.

#include "support/FileSizeLimit.h"
#include "support/SampleRegParams.h"
#include "support/SessionLogTest.h"

#include "device/SessionLog.h"
#include "device/SystemFiles.h"
#include "device/untDriver.h"
#include "emulator/VirtualRegister.h"
#include "registration/RegProcedure.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <poll.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// kkt1 with the serial number the sample record's registration number fits.
void ReadyToRegisterKkt1()
{
    VirtualBench().EditRegister(QStringLiteral("kkt1"), [](TVirtualRegister &R) { R.Serial = SampleKKTSerial; });
}

class TSessionLogDisk : public TSessionLogTest
{
protected:
    void TearDown() override
    {
        SetSyncFileCall(nullptr);
        TSessionLogTest::TearDown();
    }
    QString TodayFile() const { return QDir(Folder).filePath(SessionLogFileName(QDate::currentDate())); }
    QByteArray TodayBytes() const
    {
        QFile File(TodayFile());
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
    }
};

// Anything but a regular file in the place of the day file: the flush returns at once, says
// why naming the file, leaves the thing alone, and the lines are written once the place is free.
TEST_F(TSessionLogDisk, OnlyARegularFileIsTheLog)
{
    const QString Target = Dir.filePath(QStringLiteral("elsewhere.txt"));
    struct TCase
    {
        const char *What;
        std::function<void(const QString &)> Make;
        const char *Problem;
    };
    const TCase Cases[] = {
        {"FIFO", [](const QString &F) { ASSERT_EQ(mkfifo(QFile::encodeName(F).constData(), 0600), 0); },
         "это не обычный файл (устройство, канал или сокет)"},
        {"link to another file",
         [&](const QString &F) {
             QFile File(Target);
             ASSERT_TRUE(File.open(QIODevice::WriteOnly));
             ASSERT_TRUE(QFile::link(Target, F));
         },
         "это символьная ссылка"},
        {"link to /dev/null", [](const QString &F) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), F)); },
         "это символьная ссылка"},
        {"folder", [](const QString &F) { ASSERT_TRUE(QDir().mkpath(F)); }, "это папка, а не файл"},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.What);
        const QString File = TodayFile();
        Case.Make(File);
        LogSession(QStringLiteral("первая"));
        QElapsedTimer Timer;
        Timer.start();
        FlushSessionLog();
        SyncSessionLog();
        EXPECT_LT(Timer.elapsed(), 2000);
        EXPECT_EQ(SessionLogError(), QStringLiteral("Не удается записать журнал ") + File + QStringLiteral(": ")
                                         + QString::fromUtf8(Case.Problem));
        EXPECT_EQ(QFile(Target).size(), 0);
        // The place freed, the lines kept meanwhile come, once each, in their order.
        ASSERT_TRUE(QFileInfo(File).isDir() ? QDir(File).removeRecursively() : QFile::remove(File));
        LogSession(QStringLiteral("вторая"));
        FlushSessionLog();
        EXPECT_TRUE(SessionLogError().isEmpty()) << SessionLogError().toStdString();
        QStringList Texts;
        for (const QString &Line : FileLines())
            Texts.append(Line.mid(22)); // after the time stamp and the session id
        EXPECT_EQ(Texts, QStringList({"первая", "вторая"}));
        ASSERT_TRUE(QFile::remove(File));
    }
}

// A disk that takes only part of a write (a file size limit stands in for a full disk): the file
// holds whole lines only, the system's reason is given, and the lines that did not fit are written
// whole at the next flush, none twice.
TEST_F(TSessionLogDisk, AFullDiskLeavesWholeLinesAndWritesTheRestLater)
{
    for (const qint64 Room : {1, 40, 95, 200}) {
        SCOPED_TRACE(Room);
        CloseSessionLog();
        QFile::remove(TodayFile());
        OpenSessionLog(Folder);
        LogSession(QStringLiteral("до"));
        FlushSessionLog();
        const qint64 Before = TodayBytes().size();
        QStringList Written = {QStringLiteral("до")};
        {
            const TFileSizeLimit Limit(rlim_t(Before + Room));
            ASSERT_TRUE(Limit.IsSet());
            for (int I = 0; I < 5; ++I) {
                Written.append(QStringLiteral("строка %1 ").arg(I) + QString(20, u'ж'));
                LogSession(Written.last());
            }
            FlushSessionLog();
            EXPECT_EQ(SessionLogError(), QStringLiteral("Не удается записать журнал ") + TodayFile()
                                             + QStringLiteral(": файл слишком велик"));
            const QByteArray Bytes = TodayBytes();
            EXPECT_TRUE(Bytes.endsWith('\n'));
            EXPECT_LE(Bytes.size(), Before + Room);
            // A later line is not glued onto a cut one.
            LogSession(QStringLiteral("еще"));
            Written.append(QStringLiteral("еще"));
            FlushSessionLog();
            EXPECT_TRUE(TodayBytes().endsWith('\n'));
        }
        FlushSessionLog();
        EXPECT_TRUE(SessionLogError().isEmpty()) << SessionLogError().toStdString();
        QStringList Texts;
        for (const QString &Line : FileLines())
            Texts.append(Line.mid(22)); // after the time stamp and the session id
        EXPECT_EQ(Texts, Written);
    }
}

// Before and after each command that cannot be undone the log is on the disk: at the sync before
// the registration report the file holds everything sent and the report as sent; at the sync
// after it, the register's answer.
QString SyncedPath;
QStringList SyncedFiles;
int RecordingSync(int AHandle)
{
    const int Result = ::fdatasync(AHandle);
    QFile File(SyncedPath);
    SyncedFiles.append(File.open(QIODevice::ReadOnly) ? QString::fromUtf8(File.readAll()) : QString());
    return Result;
}

TEST_F(TSessionLogDisk, TheRegistrationIsOnTheDiskBeforeAndAfterTheReport)
{
    ReadyToRegisterKkt1();
    CreateAdminDriver();
    SetSerialConnection(*Driver, 3, 115200);
    SyncedPath = TodayFile();
    SyncedFiles.clear();
    SetSyncFileCall(RecordingSync);
    TRegParams P = SampleRegParams();
    WriteRegParams(P);
    Driver->Disconnect();
    SetSyncFileCall(nullptr);
    ASSERT_EQ(SyncedFiles.size(), 2);
    const QString &Before = SyncedFiles[0];
    const QString &After = SyncedFiles[1];
    EXPECT_TRUE(Before.endsWith(u'\n'));
    EXPECT_TRUE(Before.contains(QStringLiteral("ValueOfFieldString=\"ООО \\\"Ромашка\\\"\" -> 0")));
    EXPECT_TRUE(Before.contains(QStringLiteral("FNBeginRegistrationReport")));
    EXPECT_TRUE(Before.contains(QStringLiteral("] отправлено, ждем ответа: FNBuildRegistrationReport ")));
    EXPECT_FALSE(Before.contains(QStringLiteral("] FNBuildRegistrationReport ")));
    EXPECT_TRUE(After.startsWith(Before));
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(\] FNBuildRegistrationReport .* -> 0 \(.*; DocumentNumber=\d+)"))
                    .match(After)
                    .hasMatch())
        << After.toStdString();
}

// The same through a failing sync: the log says why and the registration goes on.
int FailingSync(int)
{
    errno = EIO;
    return -1;
}

TEST_F(TSessionLogDisk, AFailedSyncIsReportedAndStopsNothing)
{
    ReadyToRegisterKkt1();
    CreateAdminDriver();
    SetSerialConnection(*Driver, 3, 115200);
    SetSyncFileCall(FailingSync);
    EXPECT_NO_THROW(WriteRegParams(SampleRegParams()));
    EXPECT_EQ(SessionLogError(), QStringLiteral("Не удается записать журнал ") + TodayFile()
                                     + QStringLiteral(": данные не записаны на диск: ошибка ввода-вывода"));
    SetSyncFileCall(nullptr);
    Driver->Disconnect();
    EXPECT_EQ(VirtualBench().FiscalStorage(QStringLiteral("kkt1")).State, TFNState::Registered);
    // The lines were written though not synced: none comes twice.
    const QStringList All = Lines();
    EXPECT_EQ(All.filter(QStringLiteral("отправлено, ждем ответа: FNBuildRegistrationReport")).size(), 1);
    EXPECT_EQ(All.filter(QStringLiteral("] FNBuildRegistrationReport ")).size(), 1);
}

// A kill at any moment of the registration: the log on the disk holds whole lines only; once the
// child has synced before the report, the log holds everything sent up to it and the report as
// sent; once it has synced after it, the register's answer. The child is this program again,
// running the registration alone and telling each sync on a pipe.
constexpr const char *ChildFolderVariable = "SESSION_LOG_KILL_FOLDER";
int SyncPipe = -1;
int TellingSync(int AHandle)
{
    const int Result = ::fdatasync(AHandle);
    const char Byte = 's';
    if (SyncPipe >= 0)
        (void)!::write(SyncPipe, &Byte, 1);
    return Result;
}

TEST(TSessionLogKill, Child)
{
    const QByteArray Folder = qgetenv(ChildFolderVariable);
    if (Folder.isEmpty())
        GTEST_SKIP() << "run by KilledDuringTheRegistration";
    ResetVirtualRegisterForTest(0.05); // the commands take real time: kills fall inside them
    OpenSessionLog(QString::fromUtf8(Folder));
    ReadyToRegisterKkt1();
    CreateAdminDriver();
    SetSerialConnection(*Driver, 3, 115200);
    SyncPipe = 3;
    SetSyncFileCall(TellingSync);
    WriteRegParams(SampleRegParams());
    Driver->Disconnect();
    CloseSessionLog();
}

TEST_F(TSessionLogDisk, KilledDuringTheRegistration)
{
    const QString Program = QCoreApplication::applicationFilePath();
    // A clean run: its lines up to the report, and how long it takes.
    const auto Run = [&](int AKillAfterMs, int AKillAtSync, int *ASyncs, QStringList *ALines, qint64 *AElapsed) {
        const QString ChildFolder = Dir.filePath(QStringLiteral("child"));
        QDir(ChildFolder).removeRecursively();
        int Pipe[2];
        ASSERT_EQ(::pipe2(Pipe, O_CLOEXEC), 0);
        QElapsedTimer Timer;
        Timer.start();
        const pid_t Child = ::fork();
        ASSERT_GE(Child, 0);
        if (Child == 0) {
            ::dup2(Pipe[1], 3);
            const int Null = ::open("/dev/null", O_WRONLY);
            ::dup2(Null, 1);
            ::dup2(Null, 2);
            ::setenv(ChildFolderVariable, QFile::encodeName(ChildFolder).constData(), 1);
            const QByteArray Path = QFile::encodeName(Program);
            ::execl(Path.constData(), Path.constData(), "--gtest_filter=TSessionLogKill.Child", nullptr);
            ::_exit(127);
        }
        ::close(Pipe[1]);
        int Syncs = 0;
        bool Killed = false;
        for (;;) {
            if (AKillAtSync > 0 && Syncs >= AKillAtSync) {
                ::kill(Child, SIGKILL);
                Killed = true;
            }
            if (!Killed && AKillAfterMs >= 0 && Timer.elapsed() >= AKillAfterMs) {
                ::kill(Child, SIGKILL);
                Killed = true;
            }
            pollfd Poll{Pipe[0], POLLIN, 0};
            if (::poll(&Poll, 1, Killed ? 0 : 1) > 0) {
                char Byte;
                if (::read(Pipe[0], &Byte, 1) == 1) {
                    ++Syncs;
                    continue;
                }
                break; // the child has ended
            }
            if (Killed)
                break;
        }
        int Status = 0;
        ::waitpid(Child, &Status, 0);
        ::close(Pipe[0]);
        *AElapsed = Timer.elapsed();
        *ASyncs = Syncs;
        if (!Killed) {
            EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
        }
        ALines->clear();
        const QStringList Names = QDir(ChildFolder).entryList({QStringLiteral("*.log")}, QDir::Files);
        for (const QString &Name : Names) {
            QFile File(QDir(ChildFolder).filePath(Name));
            ASSERT_TRUE(File.open(QIODevice::ReadOnly));
            const QByteArray Bytes = File.readAll();
            // Whole lines only.
            EXPECT_TRUE(Bytes.isEmpty() || Bytes.endsWith('\n'));
            for (const QByteArray &Line : Bytes.split('\n'))
                if (!Line.isEmpty())
                    ALines->append(QString::fromUtf8(Line));
        }
    };
    // The time, the session id and the durations differ from run to run.
    static const QRegularExpression Variable(
        QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d\d\d [0-9a-f]{8} |, \d+ мс(; .*)?$)"));
    const auto Stable = [](QStringList ALines) {
        for (QString &Line : ALines)
            Line.remove(Variable);
        return ALines;
    };
    int Syncs = 0;
    QStringList Clean;
    qint64 Duration = 0;
    Run(-1, 0, &Syncs, &Clean, &Duration);
    ASSERT_EQ(Syncs, 2);
    const qsizetype Sent =
        Clean.indexOf(QRegularExpression(QStringLiteral(".*отправлено, ждем ответа: FNBuildRegistrationReport .*")));
    const qsizetype Answered =
        Clean.indexOf(QRegularExpression(QStringLiteral(R"(.*\] FNBuildRegistrationReport .*)")));
    ASSERT_GT(Sent, 5);
    ASSERT_GT(Answered, Sent);
    const QStringList UpToSent = Stable(Clean.mid(0, Sent + 1));
    const QStringList UpToAnswer = Stable(Clean.mid(0, Answered + 1));

    // Kills right at each sync, and at points spread over the run.
    QList<std::pair<int, int>> Points = {{-1, 1}, {-1, 2}};
    for (int I = 1; I <= 12; ++I)
        Points.append({int(Duration * I / 13), 0});
    for (const auto &[AfterMs, AtSync] : Points) {
        SCOPED_TRACE(QStringLiteral("kill after %1 ms, at sync %2").arg(AfterMs).arg(AtSync).toStdString());
        QStringList Lines;
        qint64 Elapsed = 0;
        Run(AfterMs, AtSync, &Syncs, &Lines, &Elapsed);
        const QStringList Got = Stable(Lines);
        if (Syncs >= 1) {
            ASSERT_GE(Got.size(), UpToSent.size());
            EXPECT_EQ(Got.mid(0, UpToSent.size()), UpToSent);
        }
        if (Syncs >= 2) {
            ASSERT_GE(Got.size(), UpToAnswer.size());
            EXPECT_EQ(Got.mid(0, UpToAnswer.size()), UpToAnswer);
        }
        // Whatever is there is the clean run's beginning.
        EXPECT_EQ(Got, Stable(Clean).mid(0, Got.size()));
    }
}

} // namespace
