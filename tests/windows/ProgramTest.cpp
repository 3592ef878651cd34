// The program as it is shipped for Windows: started from its folder with the libraries beside it,
// it shows the first page and, with no usable driver class, says there that the driver is not
// installed. The session log tells the driver chosen and the page; the reason on the page is
// written to the log only at the next page change or the end, which a stopped program never reaches.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include "support/Wait.h"


namespace {
QString LogFolder()
{
    return QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA")) + QStringLiteral("/FiscalWizard/log");
}

// The session log's lines (without their time stamps) written since AFrom bytes of each file.
QStringList LinesSince(const QMap<QString, qint64> &AFrom)
{
    QStringList Result;
    const QDir Dir(LogFolder());
    for (const QString &Name : Dir.entryList({QStringLiteral("session-*.log")}, QDir::Files, QDir::Name)) {
        QFile File(Dir.filePath(Name));
        if (!File.open(QIODevice::ReadOnly))
            continue;
        File.seek(AFrom.value(Name, 0));
        for (const QString &Line : QString::fromUtf8(File.readAll()).split(u'\n', Qt::SkipEmptyParts))
            Result.append(Line.mid(22).trimmed()); // after the time stamp and the session id
    }
    return Result;
}

QMap<QString, qint64> LogSizes()
{
    QMap<QString, qint64> Result;
    const QDir Dir(LogFolder());
    for (const QFileInfo &Info : Dir.entryInfoList({QStringLiteral("session-*.log")}, QDir::Files))
        Result.insert(Info.fileName(), Info.size());
    return Result;
}
} // namespace

TEST(TWindowsProgram, StartsFromItsFolderOnTheFirstPageWithTheDriverMissing)
{
    struct TCase
    {
        const char *Name;
        QStringList Arguments;
        QString Session;
    } const Cases[] = {
        {"no class", {}, QStringLiteral("[сеанс] драйвер ФР: класс не задан")},
        {"a class nobody registered", {QStringLiteral("--driver-class=Nowhere.Driver")},
         QStringLiteral("[сеанс] драйвер ФР: класс Nowhere.Driver (--driver-class)")},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        const QMap<QString, qint64> Before = LogSizes();
        QProcess Program;
        Program.setWorkingDirectory(QStringLiteral(WIZARD_WINDOWS_FOLDER));
        // A process group of its own, so that Ctrl+Break reaches the program alone.
        Program.setProcessChannelMode(QProcess::MergedChannels);
        Program.start(QStringLiteral(WIZARD_WINDOWS_FOLDER "/FiscalWizard.exe"),
                      QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")} + C.Arguments);
        ASSERT_TRUE(Program.waitForStarted(30000));
        const QString FirstPage = QStringLiteral("[страница] Подключите устройство (TfmConnectDevice)");
        const bool Shown = WaitFor([&] { return LinesSince(Before).contains(FirstPage); }, 60000);
        // Read before the end: the log is written at each page change.
        const QStringList Lines = LinesSince(Before);
        Program.kill();
        Program.waitForFinished(30000);
        ASSERT_TRUE(Shown) << Program.readAll().constData() << Lines.join(u'\n').toUtf8().constData();
        ASSERT_GE(Lines.size(), 3) << Lines.join(u'\n').toUtf8().constData();
        EXPECT_TRUE(Lines[0].startsWith(QStringLiteral("[сеанс] начат ")));
        EXPECT_EQ(Lines[1], C.Session);
        EXPECT_EQ(Lines[2], FirstPage);
        EXPECT_FALSE(Lines.join(u'\n').contains(QStringLiteral("виртуальная ККТ")));
    }
}
