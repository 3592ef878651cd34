// The ОФД settings template: written by us, read back, and read from files made elsewhere.
#include "FixtureDir.h"

#include "base/Exceptions.h"
#include "files/OFDTemplate.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TOFDTemplate Sample()
{
    return {
        QStringLiteral("ofd.example.ru"),     QStringLiteral("7777 "),      QStringLiteral("ООО \"ОФД\" & <партнёры>"),
        QStringLiteral("www.ofd.example.ru"), QStringLiteral("7736207543"), QStringLiteral("www.nalog.gov.ru")};
}

TOFDTemplate Filled(const QString &AText)
{
    return {AText, AText, AText, AText, AText, AText};
}

void ExpectSame(const TOFDTemplate &A, const TOFDTemplate &B)
{
    EXPECT_EQ(A.OFDServer, B.OFDServer);
    EXPECT_EQ(A.OFDPort, B.OFDPort);
    EXPECT_EQ(A.OFDName, B.OFDName);
    EXPECT_EQ(A.OFDUrl, B.OFDUrl);
    EXPECT_EQ(A.INNOFD, B.INNOFD);
    EXPECT_EQ(A.TaxOfficeURL, B.TaxOfficeURL);
}

QByteArray Xml(const char *ABody, bool ABom = false)
{
    return (ABom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + ABody;
}

} // namespace

TEST(OFDTemplate, SavedTemplateComesBackExactly)
{
    QTemporaryDir Dir;
    for (const TOFDTemplate &Values :
         {Sample(), TOFDTemplate(), Filled(QStringLiteral("  ")), Filled(QStringLiteral(" a\tb "))}) {
        const QString File = Dir.filePath(QStringLiteral("ofd.xml"));
        SaveOFDTemplate(File, Values);
        TOFDTemplate Loaded = Filled(QStringLiteral("прежнее"));
        ASSERT_TRUE(LoadOFDTemplate(File, Loaded));
        ExpectSame(Loaded, Values);
    }
}

TEST(OFDTemplate, WrittenLayout)
{
    EXPECT_EQ(OFDTemplateData(TOFDTemplate()), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                          "<OFDParams>\n"
                                                          "  <OFDServer/>\n"
                                                          "  <OFDPort/>\n"
                                                          "  <OFDName/>\n"
                                                          "  <OFDUrl/>\n"
                                                          "  <INNOFD/>\n"
                                                          "  <TaxOfficeURL/>\n"
                                                          "</OFDParams>\n"));
    TOFDTemplate Values;
    Values.OFDName = QStringLiteral("ОФД");
    EXPECT_TRUE(OFDTemplateData(Values).contains(QByteArray("  <OFDName>\xd0\x9e\xd0\xa4\xd0\x94</OFDName>\n")));
}

TEST(OFDTemplate, FilesMadeElsewhere)
{
    struct TCase
    {
        const char *What;
        QByteArray Data;
        bool Loaded;
        TOFDTemplate Expected;
    };
    const TOFDTemplate Old = Filled(QStringLiteral("прежнее"));
    const TCase Cases[] = {
        {"only two elements, with a mark",
         Xml("<OFDParams><OFDName>Имя</OFDName><INNOFD>7736207543</INNOFD></OFDParams>", true),
         true,
         {QString(), QString(), QStringLiteral("Имя"), QString(), QStringLiteral("7736207543"), QString()}},
        {"reverse order, other elements and attributes",
         Xml("<OFDParams version=\"2\"><Note>x</Note><TaxOfficeURL>6</TaxOfficeURL><INNOFD>5</INNOFD>"
             "<OFDUrl>4</OFDUrl><OFDName a=\"b\">3</OFDName><OFDPort>2</OFDPort><OFDServer>1</OFDServer>"
             "<OFDServer>второй</OFDServer></OFDParams>"),
         true,
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
          QStringLiteral("6")}},
        {"another root", Xml("<Settings><OFDName>Имя</OFDName></Settings>"), false, Old},
        {"no declaration",
         QByteArray("<OFDParams><OFDPort>1</OFDPort></OFDParams>"),
         true,
         {QString(), QStringLiteral("1"), QString(), QString(), QString(), QString()}},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.What);
        TOFDTemplate Values = Old;
        EXPECT_EQ(LoadOFDTemplateData(Case.Data, Values), Case.Loaded);
        ExpectSame(Values, Case.Expected);
    }
}

TEST(OFDTemplate, BrokenFilesFailAndChangeNothing)
{
    QTemporaryDir Dir;
    const QString Broken = Dir.filePath(QStringLiteral("broken.xml"));
    {
        QFile File(Broken);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Xml("<OFDParams><OFDName>Имя</OFDParams>"));
    }
    for (const QString &File : {Broken, Dir.filePath(QStringLiteral("нет.xml"))}) {
        TOFDTemplate Values = Filled(QStringLiteral("прежнее"));
        try {
            LoadOFDTemplate(File, Values);
            ADD_FAILURE() << "no error";
        } catch (const Exception &E) {
            EXPECT_TRUE(E.Message().contains(File)) << E.Message().toStdString();
        }
        ExpectSame(Values, Filled(QStringLiteral("прежнее")));
    }
}

TEST(OFDTemplate, ValueXmlCannotCarryIsRefused)
{
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("ofd.xml"));
    SaveOFDTemplate(File, Sample());
    const QByteArray Before = FileBytes(File);
    TOFDTemplate Values = Sample();
    Values.OFDName = QStringLiteral("ОФД") + QChar(0x01);
    try {
        SaveOFDTemplate(File, Values);
        ADD_FAILURE() << "no error";
    } catch (const Exception &E) {
        EXPECT_TRUE(E.Message().contains(QStringLiteral("OFDName"))) << E.Message().toStdString();
    }
    EXPECT_EQ(FileBytes(File), Before);
}

TEST(OFDTemplate, IndependentParserAcceptsWrittenTemplate)
{
    const QString XmlLint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    ASSERT_FALSE(XmlLint.isEmpty()) << "xmllint is not installed: run scripts/setup.sh (package libxml2-utils)";
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("ofd.xml"));
    TOFDTemplate Values = Sample();
    Values.OFDPort = QStringLiteral(" ");
    SaveOFDTemplate(File, Values);
    QProcess Lint;
    Lint.start(XmlLint, {QStringLiteral("--noout"), File});
    ASSERT_TRUE(Lint.waitForFinished(30000));
    EXPECT_EQ(Lint.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Lint.exitCode(), 0) << Lint.readAllStandardError().toStdString();
    // xmllint reads the values as we wrote them.
    Lint.start(XmlLint, {QStringLiteral("--xpath"), QStringLiteral("string(/OFDParams/OFDName)"), File});
    ASSERT_TRUE(Lint.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(Lint.readAllStandardOutput()).chopped(1), Sample().OFDName);
}
