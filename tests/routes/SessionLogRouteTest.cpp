// A first registration over TCP with the session log open: the log holds the route's pages, the
// driver calls with their arguments and results, the messages shown, and never a password.
#include "RouteHarness.h"

#include "device/SessionLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

class TSessionLogRoute : public TRouteTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LogDir.isValid());
        // Open before the window: the first page makes the driver object.
        OpenSessionLog(LogDir.path());
        TRouteTest::SetUp();
    }
    void TearDown() override
    {
        TRouteTest::TearDown();
        CloseSessionLog();
    }

    // The lines in the day file as they are, without flushing.
    QStringList FileLines() const
    {
        QStringList Lines;
        const QStringList Names =
            QDir(LogDir.path()).entryList({QStringLiteral("session-*.log")}, QDir::Files, QDir::Name);
        for (const QString &Name : Names) {
            QFile File(QDir(LogDir.path()).filePath(Name));
            if (File.open(QIODevice::ReadOnly))
                Lines += QString::fromUtf8(File.readAll()).split(u'\n', Qt::SkipEmptyParts);
        }
        return Lines;
    }
    static QStringList Matching(const QStringList &ALines, const QString &APattern)
    {
        const QRegularExpression Pattern(APattern);
        QStringList Result;
        for (const QString &Line : ALines) {
            const QRegularExpressionMatch M = Pattern.match(Line);
            if (M.hasMatch())
                Result.append(M.lastCapturedIndex() >= 1 ? M.captured(1) : Line);
        }
        return Result;
    }

    QTemporaryDir LogDir;
};

TEST_F(TSessionLogRoute, FirstRegistrationOverTcp)
{
    ConnectOverTcp();
    Choose("listBox", 0);
    Next();
    ASSERT_EQ(Shown(), "TfmEnterSerial");
    Next();
    FillRegistrationData(false);
    Next();
    ASSERT_EQ(Shown(), "TfmFiscalizationInfo") << TakeErrors().join(u'|').toStdString();

    // Every page change wrote what came before it.
    const QStringList Written = FileLines();
    ASSERT_FALSE(Written.isEmpty());
    EXPECT_TRUE(Written.last().endsWith("[страница] Печать чека о фискализации (TfmFiscalizationInfo)"))
        << Written.last().toStdString();

    const int Code = VirtualResult::PaperOut;
    VirtualBench().InjectFault(QStringLiteral("FeedDocument"), Code);
    Click("btnPrintReceipt");
    const QString Saved = Dir.filePath(QStringLiteral("Fiscalization.txt"));
    Dialogs.QueueFileName(Saved);
    Click("btnSave");
    FlushSessionLog();
    const QStringList Lines = FileLines();

    for (const QString &Line : Lines)
        EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d\d\d )") + SessionLogId()
                                       + QStringLiteral(R"( \[)"))
                        .match(Line)
                        .hasMatch())
            << Line.toStdString();
    EXPECT_EQ(Matching(Lines, QStringLiteral(R"(\[страница\] .* \((Tfm\w+)\)$)")),
              QStringList({"TfmConnectDevice", "TfmSelectPortType", "TfmTCPParams", "TfmSelectWorkType",
                           "TfmEnterSerial", "TfmSelectClientType", "TfmFFD", "TfmOFDParams", "TfmUserParams", "TfmINN",
                           "TfmWorkMode", "TfmFiscalizationBefore", "TfmFiscalizationInfo"}));

    // Each driver call: method, the properties set for it, result code and description, time.
    const QStringList Calls = Matching(Lines, QStringLiteral(R"(\[драйвер \d+\] (\w+ .*)$)"));
    ASSERT_FALSE(Calls.isEmpty());
    const QRegularExpression CallForm(QStringLiteral(R"(^(\w+)( \w+=\S.*)? -> -?\d+ \(.*\), \d+ мс(; .*)?$)"));
    for (const QString &Call : Calls) {
        if (Call.startsWith("создан") || Call == "освобожден")
            continue;
        EXPECT_TRUE(CallForm.match(Call).hasMatch()) << Call.toStdString();
    }
    const auto Has = [&Calls](const QString &APart) {
        for (const QString &Call : Calls)
            if (Call.contains(APart))
                return true;
        return false;
    };
    EXPECT_TRUE(Has("ConnectionType=6 ProtocolType=0 ComputerName=\"127.0.0.1\" UseIPAddress=false TCPPort=7778 "
                    "TCPConnectionTimeout=2000"));
    EXPECT_TRUE(Has("SysAdminPassword=*** Password=***"));
    const TVirtualRegister R = VirtualBench().Register(TcpRegister);
    EXPECT_TRUE(Has(QStringLiteral("WriteTable TableNumber=%1 RowNumber=1 FieldNumber=7 "
                                   "ValueOfFieldString=\"ООО \\\"Ромашка\\\"\" -> 0 (Ошибок нет)")
                        .arg(R.RealTable(18))));
    const TVirtualDocument Doc = VirtualBench().FiscalStorage(TcpRegister).Documents.last();
    EXPECT_EQ(Matching(Calls, QStringLiteral(
                                  R"re(^FNBuildRegistrationReport .*INN="(\d+)" KKTRegistrationNumber=".* -> 0 )re")),
              QStringList({"7707083893"}));
    EXPECT_TRUE(
        Has(QStringLiteral("-> 0 (Ошибок нет), "))
        && Has(QStringLiteral("; DocumentNumber=%1 FiscalSignAsString=\"%2\"").arg(Doc.Number).arg(Doc.FiscalSign)));
    // The refused print: the driver's answer and the error box.
    const QString Description = VirtualCodeDescription(Code);
    EXPECT_TRUE(Has(QStringLiteral(" -> %1 (%2), ").arg(Code).arg(Description)));
    EXPECT_EQ(Matching(Lines, QStringLiteral(R"(\[ошибка\] (.*)$)")),
              QStringList({ErrorBoxText(QStringLiteral("Ошибка %1, %2").arg(Code).arg(Description))}));
    EXPECT_EQ(Matching(Lines, QStringLiteral(R"(\[сохранить файл\] (.*)$)")),
              QStringList({QStringLiteral("Сохранить: ") + QDir::toNativeSeparators(Saved)}));

    // The values that matter in a dispute: the register's clock as read before the registration,
    // the storage's validity end, and the file saved with its size and digest.
    static const QRegularExpression ClockRead(
        QStringLiteral(R"(^ReadDateTime -> 0 \(Ошибок нет\), \d+ мс; Date=\d{4}-\d\d-\d\d Time=\d\d:\d\d:\d\d$)"));
    EXPECT_FALSE(Calls.filter(ClockRead).isEmpty()) << Calls.join(u'\n').toStdString();
    const QDate ValidUntil = VirtualBench().FiscalStorage(TcpRegister).ValidUntil;
    EXPECT_TRUE(Has(QStringLiteral("FNGetExpirationTime -> 0 (Ошибок нет), "))
                && Has(QStringLiteral(" мс; Date=") + ValidUntil.toString(Qt::ISODate)))
        << Calls.join(u'\n').toStdString();
    QFile SavedFile(Saved);
    ASSERT_TRUE(SavedFile.open(QIODevice::ReadOnly));
    const QByteArray SavedData = SavedFile.readAll();
    EXPECT_EQ(Matching(Lines, QStringLiteral(R"(\[файл\] (.*)$)")),
              QStringList({QStringLiteral("записан: %1, %2 байт, SHA-256 %3")
                               .arg(QDir::toNativeSeparators(Saved))
                               .arg(SavedData.size())
                               .arg(QString::fromLatin1(
                                   QCryptographicHash::hash(SavedData, QCryptographicHash::Sha256).toHex()))}));

    // No password in the clear anywhere.
    EXPECT_TRUE(Matching(Lines, QStringLiteral(R"(Password=(?!\*\*\*))")).isEmpty());
}
