// The virtual register's driver-settings dialog: what it shows and applies, its restart
// button and its session-log folder; in tests ShowProperties opens no window.
#include "support/EmulatorTest.h"
#include "support/PageTestUtils.h"
#include "support/SessionLogTest.h"

#include "device/SessionLog.h"
#include "emulatorui/VirtualPropertiesDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class TPropertiesDialog : public TEmulatorTest
{
protected:
    void SetUp() override
    {
        TEmulatorTest::SetUp();
        InstallVirtualPropertiesDialog();
    }
};

TEST_F(TPropertiesDialog, StaysClosedInTests)
{
    auto D = NewDriver();
    EXPECT_EQ(D->ShowProperties(), 0);
    EXPECT_EQ(VirtualBench().PropertiesDialogCalls(), 1);
    EXPECT_EQ(VirtualBench().Log(), QStringList{QStringLiteral("ShowProperties")});
    for (QWidget *W : QApplication::topLevelWidgets())
        EXPECT_FALSE(W->isVisible() && qobject_cast<TfmVirtualProperties *>(W));
}

TEST_F(TPropertiesDialog, ShowsAndAppliesSettings)
{
    auto Printer = SerialDriver();
    Printer->SetStringForPrinting(QStringLiteral("Пробная строка"));
    ASSERT_EQ(Printer->PrintString(), 0);
    Printer->Disconnect();

    TVirtualOrmel D;
    TfmVirtualProperties Dialog(D);
    auto *Type = Dialog.findChild<QComboBox *>(QStringLiteral("cbConnectionType"));
    auto *Com = Dialog.findChild<QSpinBox *>(QStringLiteral("edtComNumber"));
    auto *Baud = Dialog.findChild<QComboBox *>(QStringLiteral("cbBaudRate"));
    auto *Address = Dialog.findChild<QLineEdit *>(QStringLiteral("edtAddress"));
    auto *Port = Dialog.findChild<QSpinBox *>(QStringLiteral("edtTCPPort"));
    auto *Registers = Dialog.findChild<QListWidget *>(QStringLiteral("lvRegisters"));
    auto *Tape = Dialog.findChild<QPlainTextEdit *>(QStringLiteral("memTape"));
    ASSERT_TRUE(Type && Com && Baud && Address && Port && Registers && Tape);
    EXPECT_EQ(Type->currentText(), QStringLiteral("COM-порт"));
    EXPECT_EQ(Com->value(), 3);
    EXPECT_EQ(Baud->currentText(), QStringLiteral("115200"));
    EXPECT_EQ(Address->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Port->value(), 7778);
    EXPECT_FALSE(Address->isEnabled());
    ASSERT_EQ(Registers->count(), 2);
    EXPECT_TRUE(Registers->item(0)->text().contains(QStringLiteral("COM3, 115200")));
    EXPECT_TRUE(Registers->item(0)->text().contains(QStringLiteral("не зарегистрирован")));
    EXPECT_TRUE(Registers->item(1)->text().contains(QStringLiteral("TCP 127.0.0.1:7778")));
    EXPECT_EQ(Tape->toPlainText(), QStringLiteral("Пробная строка"));

    Type->setCurrentIndex(1);
    EXPECT_TRUE(Address->isEnabled());
    Address->setText(QStringLiteral("192.168.1.11"));
    Port->setValue(7779);
    Dialog.accept();
    EXPECT_EQ(D.ConnectionType(), 6);
    EXPECT_EQ(D.ComputerName(), QStringLiteral("192.168.1.11"));
    EXPECT_EQ(D.TCPPort(), 7779);
    // Later driver objects start with the saved settings.
    auto Next = NewDriver();
    EXPECT_EQ(Next->ConnectionType(), 6);
    EXPECT_EQ(Next->TCPPort(), 7779);
}

TEST_F(TPropertiesDialog, RestartButton)
{
    TVirtualOrmel Driver;
    TfmVirtualProperties Dialog(Driver);
    auto *Registers = Dialog.findChild<QListWidget *>(QStringLiteral("lvRegisters"));
    auto *Restart = Dialog.findChild<QPushButton *>(QStringLiteral("btnRestart"));
    ASSERT_TRUE(Registers && Restart);
    Registers->setCurrentRow(1);
    EXPECT_EQ(Restart->text(), QStringLiteral("Перезагрузить kkt2"));
    Restart->click();
    EXPECT_TRUE(VirtualBench().IsRestarting(Kkt2));
    EXPECT_FALSE(VirtualBench().IsRestarting(Kkt1));
    EXPECT_TRUE(Registers->item(1)->text().contains(QStringLiteral("перезагружается")));
    Dialog.show();
    EXPECT_FALSE(SaveShot(Dialog, QStringLiteral("VirtualProperties-Restart")).isEmpty());
}

using TPropertiesDialogLog = TSessionLogTest;

// Receives what QDesktopServices would open: nothing is launched in a test.
class TUrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> Urls;
public slots:
    void Open(const QUrl &AUrl) { Urls.append(AUrl); }
};

TEST_F(TPropertiesDialogLog, ShowsAndOpensTheLogFolder)
{
    TUrlCatcher Catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &Catcher, "Open");
    LogSession(QStringLiteral("до открытия папки"));
    {
        TVirtualOrmel D;
        TfmVirtualProperties Dialog(D);
        auto *FolderEdit = Dialog.findChild<QLineEdit *>(QStringLiteral("edtLogFolder"));
        auto *Open = Dialog.findChild<QPushButton *>(QStringLiteral("btnOpenLogFolder"));
        ASSERT_TRUE(FolderEdit && Open);
        EXPECT_EQ(FolderEdit->text(), QDir::toNativeSeparators(Folder));
        Open->click();
        EXPECT_EQ(Catcher.Urls, QList<QUrl>({QUrl::fromLocalFile(Folder)}));
        EXPECT_EQ(FileLines().size(), 1); // the folder shows what was logged so far
    }
    CloseSessionLog();
    {
        TVirtualOrmel D;
        TfmVirtualProperties Dialog(D);
        EXPECT_EQ(Dialog.findChild<QLineEdit *>(QStringLiteral("edtLogFolder"))->text(), "журнал не ведется");
        EXPECT_FALSE(Dialog.findChild<QPushButton *>(QStringLiteral("btnOpenLogFolder"))->isEnabled());
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

} // namespace

#include "PropertiesDialogTest.moc"
