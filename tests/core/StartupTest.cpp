// What the start-up leaves for after the first frame and what it does to show that frame
// sooner: the order of the work behind the frame, the fonts, the icons, and the report the
// start-up benchmark reads from the program.
#include "core/Application.h"
#include "core/Dialogs.h"
#include "core/fmuMain.h"
#include "pages/PageList.h"
#include "pages/fmuWorkMode.h"
#include "support/PageTestUtils.h"

#include <QCheckBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
QStringList Steps;

class TStepPage : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TStepPage(QWidget *AParent = nullptr) : TParamPage(AParent)
    {
        Steps.append(QStringLiteral("page"));
    }
};

bool ImageFormatPluginLoaded()
{
    QFile Maps(QStringLiteral("/proc/self/maps"));
    return Maps.open(QIODevice::ReadOnly) && Maps.readAll().contains("/imageformats/");
}
} // namespace

// The work handed in runs after the first frame, each piece on a turn of the event loop of its
// own, before the pages after the first; work handed in once all is done runs queued.
TEST(Startup, WorkBehindTheFirstFrameRunsInOrderOnePiecePerTurn)
{
    Steps.clear();
    TfmMain Window({&TStepPage::staticMetaObject, &TStepPage::staticMetaObject, &TStepPage::staticMetaObject});
    Window.RunBehindFirstFrame([] { Steps.append(QStringLiteral("a")); });
    Window.RunBehindFirstFrame([] { Steps.append(QStringLiteral("b")); });
    EXPECT_EQ(Steps, QStringList({"page"}));
    EXPECT_FALSE(Window.StartupDone());
    Window.show();
    EXPECT_EQ(Steps, QStringList({"page"})); // nothing before the first frame
    QStringList Seen;
    ASSERT_TRUE(WaitFor([&] {
        if (Seen.isEmpty() || Seen.last() != Steps.join(u' '))
            Seen.append(Steps.join(u' '));
        return Window.StartupDone();
    }));
    // Every turn of the loop added at most one piece.
    EXPECT_EQ(Seen, QStringList({"page", "page a", "page a b", "page a b page", "page a b page page"}));

    bool Late = false;
    Window.RunBehindFirstFrame([&] { Late = true; });
    EXPECT_FALSE(Late);
    EXPECT_TRUE(WaitFor([&] { return Late; }));
    EXPECT_TRUE(Window.StartupDone());
}

// The two tool buttons get their pictures without Qt loading an image format plugin.
TEST(Startup, ToolButtonIconsNeedNoImagePlugin)
{
    ASSERT_FALSE(ImageFormatPluginLoaded());
    TfmMain Window({&TStepPage::staticMetaObject});
    Window.show();
    QCoreApplication::processEvents();
    for (const char *Name : {"btnHome", "btnMenu"}) {
        SCOPED_TRACE(Name);
        const QIcon Icon = Window.findChild<QToolButton *>(QLatin1String(Name))->icon();
        EXPECT_FALSE(Icon.pixmap(24, 24).toImage().isNull());
        EXPECT_FALSE(Icon.pixmap(24, 24, QIcon::Disabled).toImage().isNull());
    }
    EXPECT_FALSE(ImageFormatPluginLoaded());
}

// A design font and the family it is drawn with find the same face; a family that is no
// design font stays as it is.
TEST(Startup, FormFontFamilyDrawsTheFaceTheDesignFontWouldFind)
{
    const QStringList Installed = QFontDatabase::families();
    for (const char *Design : {"Tahoma", "Arial", "Courier New"}) {
        SCOPED_TRACE(Design);
        const QString Family = FormFontFamily(QLatin1String(Design));
        EXPECT_TRUE(Installed.contains(Family, Qt::CaseInsensitive)) << Family.toStdString();
        for (bool Bold : {false, true}) {
            QFont Asked(QLatin1String(Design), 12);
            QFont Drawn(Family, 12);
            Asked.setBold(Bold);
            Drawn.setBold(Bold);
            EXPECT_EQ(QFontInfo(Drawn).family(), QFontInfo(Asked).family());
            EXPECT_EQ(QFontInfo(Drawn).styleName(), QFontInfo(Asked).styleName());
        }
    }
    EXPECT_EQ(FormFontFamily(QStringLiteral("Some Other Sans")), QStringLiteral("Some Other Sans"));
}

// The long reasons on the work-mode page break as a line-by-line measure breaks them: each
// line fits the width (or is one word), and the next word would not have fitted on it.
TEST(Startup, WorkModeReasonsBreakWhereEachLineIsFull)
{
    TScriptedDialogs Dialogs;
    TfmWorkMode Page;
    const int Width = Page.findChild<QScrollArea *>(QStringLiteral("scrFFD12"))->width() - 50;
    const QFontMetrics Metrics(Page.font());
    int Boxes = 0;
    for (QCheckBox *Box : Page.findChildren<QCheckBox *>()) {
        if (!Box->objectName().startsWith(QLatin1String("chkReason")))
            continue;
        ++Boxes;
        SCOPED_TRACE(Box->toolTip().toStdString());
        const QStringList Lines = Box->text().split(u'\n');
        EXPECT_EQ(Lines.join(u' '), Box->toolTip());
        for (qsizetype I = 0; I < Lines.size(); ++I) {
            EXPECT_TRUE(Metrics.horizontalAdvance(Lines[I]) <= Width || !Lines[I].contains(u' ')) << I;
            if (I + 1 < Lines.size()) {
                EXPECT_GT(Metrics.horizontalAdvance(Lines[I] + u' ' + Lines[I + 1].section(u' ', 0, 0)), Width) << I;
            }
        }
    }
    EXPECT_GT(Boxes, 5);
}

// The program started with WIZARD_STARTUP_REPORT=AValue, to its end; its standard output.
QList<QByteArray> ReportedLines(const QString &AValue)
{
    QTemporaryDir Data;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("XDG_DATA_HOME"), Data.path());
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Env.insert(QStringLiteral("WIZARD_STARTUP_REPORT"), AValue);
    QProcess Program;
    Program.setProcessEnvironment(Env);
    Program.start(QStringLiteral(WIZARD_PROGRAM), {});
    if (!Program.waitForFinished(60000)) {
        ADD_FAILURE() << "the program did not end by itself";
        return {};
    }
    EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Program.exitCode(), 0) << Program.readAllStandardError().toStdString();
    return Program.readAllStandardOutput().trimmed().split('\n');
}

// Asked by the benchmark, the program reports its first frame and the end of the work behind
// it, in this order, with its peak memory, and ends by itself.
TEST(Startup, ProgramReportsItsFirstFrameWhenAsked)
{
    const QList<QByteArray> Lines = ReportedLines(QStringLiteral("1"));
    ASSERT_EQ(Lines.size(), 2);
    const QList<QByteArray> Frame = Lines[0].split(' ');
    const QList<QByteArray> Ready = Lines[1].split(' ');
    ASSERT_EQ(Frame.size(), 4);
    ASSERT_EQ(Ready.size(), 4);
    EXPECT_EQ(Frame[0], "frame");
    EXPECT_EQ(Ready[0], "ready");
    EXPECT_LE(Frame[1].toLongLong(), Ready[1].toLongLong());
    EXPECT_GT(Frame[2].toLongLong(), 1000); // KiB
    EXPECT_GT(Frame[3].toDouble(), 0.0);    // ms of processor time
    EXPECT_GE(Ready[2].toLongLong(), Frame[2].toLongLong());
    bool Ok = false;
    EXPECT_GE(Ready[3].toDouble(&Ok), 0.0);
    EXPECT_TRUE(Ok);
}

// For a profiler: with "frame" the program ends right after the frame's line.
TEST(Startup, ProgramEndsAtTheFirstFrameWhenAskedTo)
{
    const QList<QByteArray> Lines = ReportedLines(QStringLiteral("frame"));
    ASSERT_EQ(Lines.size(), 1);
    EXPECT_TRUE(Lines[0].startsWith("frame ")) << Lines[0].constData();
}

#include "StartupTest.moc"
