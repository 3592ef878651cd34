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
#include <QTest>
#include <QUrl>

#include <memory>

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

namespace {

// Tab runs as the screen reads; Enter on the focused restart button restarts once and leaves
// the dialog open, Enter elsewhere is OK; it opens fitting a 1366 x 768 screen.
TEST_F(TPropertiesDialog, KeyboardAndFirstSize)
{
    TVirtualOrmel Driver;
    auto Dialog = std::make_unique<TfmVirtualProperties>(Driver);
    Dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog.get()));
    EXPECT_LE(Dialog->height(), 700);
    EXPECT_GE(Dialog->height(), Dialog->minimumSizeHint().height());

    Dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Dialog.get()));
    Dialog->findChild<QWidget *>(QStringLiteral("cbConnectionType"))->setFocus();
    Dialog->findChild<QComboBox *>(QStringLiteral("cbConnectionType"))->setCurrentIndex(1); // every edit enabled
    QStringList Walk;
    for (int I = 0; I < 16; ++I) {
        QWidget *Focus = QApplication::focusWidget();
        ASSERT_NE(Focus, nullptr);
        const QString Name =
            Focus->objectName().isEmpty() ? QString::fromLatin1(Focus->metaObject()->className()) : Focus->objectName();
        if (!Walk.isEmpty() && Name == Walk.first())
            break;
        Walk.append(Name);
        QTest::keyClick(Focus, Qt::Key_Tab);
    }
    // TCP chosen: the port and the rate are disabled and skipped; the log folder is a read-only
    // field (no folder to open in a test).
    const QStringList Expected = {"cbConnectionType", "edtTimeout", "edtAddress",   "edtTCPPort", "btnRestart",
                                  "lvRegisters",      "memTape",    "edtLogFolder", "memSummary", "btnCopySummary"};
    // The spin boxes' and the combo boxes' focus sits in their inner line edit.
    QStringList Named;
    for (const QString &Name : std::as_const(Walk))
        if (Name != QLatin1String("qt_spinbox_lineedit"))
            Named.append(Name);
    EXPECT_EQ(Named.mid(0, Expected.size()), Expected) << Walk.join(u' ').toStdString();
    EXPECT_EQ(Named.mid(Expected.size()), QStringList({"QPushButton", "QPushButton"})) // OK, Отмена
        << Walk.join(u' ').toStdString();

    auto *Restart = Dialog->findChild<QPushButton *>(QStringLiteral("btnRestart"));
    int Presses = 0;
    QObject::connect(Restart, &QPushButton::clicked, [&] { ++Presses; });
    Restart->setFocus();
    QTest::keyClick(Restart, Qt::Key_Return);
    EXPECT_EQ(Presses, 1);
    EXPECT_TRUE(VirtualBench().IsRestarting(Kkt1));
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_EQ(Dialog->result(), 0);

    auto *Timeout = Dialog->findChild<QSpinBox *>(QStringLiteral("edtTimeout"));
    Timeout->setFocus();
    Timeout->setValue(250);
    QTest::keyClick(Timeout, Qt::Key_Return);
    EXPECT_EQ(Presses, 1);
    EXPECT_EQ(Dialog->result(), int(QDialog::Accepted));
    EXPECT_EQ(Driver.Timeout(), 250);
}

} // namespace
