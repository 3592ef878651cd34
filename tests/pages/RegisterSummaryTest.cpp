// The register's summary in the driver-settings dialog, opened with the main window's button:
// one fact a line as the register reports it, and "Копировать" puts the lines on the clipboard.
#include "support/BenchData.h"
#include "support/PageTest.h"

#include "core/Dialogs.h"
#include "device/untDriver.h"
#include "emulator/VirtualBench.h"
#include "emulator/VirtualRegister.h"
#include "emulatorui/VirtualPropertiesDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QString FaultText = QStringLiteral("Сбой для проверки");

class TRegisterSummary : public TPageTest
{
protected:
    void SetUp() override
    {
        TPageTest::SetUp();
        VirtualBench().SetPropertiesDialogEnabled(true);
        OpenWindow();
        SetAdminPassword(*Driver, BenchAdminPassword);
    }
    void TearDown() override
    {
        TPageTest::TearDown();
        VirtualBench().SetPropertiesDialogEnabled(false);
    }

    // Presses the driver-settings button; while the dialog is open, reads its summary, presses
    // "Копировать" and closes it. The summary's lines and what the clipboard got.
    QStringList OpenSummary(QString *AClipboard, const QString &AShot = QString())
    {
        QStringList Lines;
        bool Seen = false;
        QApplication::clipboard()->clear();
        QTimer Poll;
        Poll.setInterval(10);
        QObject::connect(&Poll, &QTimer::timeout, [&] {
            auto *Dialog = qobject_cast<TfmVirtualProperties *>(QApplication::activeModalWidget());
            if (!Dialog || Seen)
                return;
            Seen = true;
            auto *Memo = Dialog->findChild<QPlainTextEdit *>(QStringLiteral("memSummary"));
            Lines = Memo ? Memo->toPlainText().split(u'\n') : QStringList{QStringLiteral("<нет memSummary>")};
            if (!AShot.isEmpty())
                SaveShot(*Dialog, AShot);
            if (auto *Copy = Dialog->findChild<QPushButton *>(QStringLiteral("btnCopySummary")))
                Click(Copy);
            Dialog->reject();
        });
        Poll.start();
        Click(SettingsButton(*Window));
        Poll.stop();
        EXPECT_TRUE(Seen) << "the driver's dialog did not open";
        *AClipboard = QApplication::clipboard()->text();
        return Lines;
    }
};

} // namespace

TEST_F(TRegisterSummary, OneFactALineAndCopied)
{
    const QDate Valid = QDate::currentDate().addDays(500);
    const QDateTime FirstUnsent(QDate(2018, 3, 5), QTime(14, 7, 33));
    struct TCase
    {
        const char *Name;
        std::function<void()> Prepare;
        QStringList Lines;
    };
    const auto Serial = [](const QString &AId) { return VirtualBench().FiscalStorage(AId).Serial; };
    const TCase Cases[] = {
        {"a new register on COM3",
         [&] {
             VirtualBench().EditRegister(QStringLiteral("kkt1"), [&](TVirtualRegister &R) {
                 R.FN.ValidUntil = Valid;
                 R.Serial = QStringLiteral("0012345678");
             });
             SetSerialConnection(*Driver, 3, 115200);
         },
         {QStringLiteral("Модель: Касса-100Ф"), QStringLiteral("Заводской номер: 0012345678"),
          QStringLiteral("Версия ПО ККТ: 3.1.4 от 20.02.2018"), QStringLiteral("ФН: ") + Serial(QStringLiteral("kkt1")),
          QStringLiteral("Состояние ФН: не зарегистрирован"),
          QStringLiteral("Срок действия ФН: до ") + Valid.toString(QStringLiteral("dd.MM.yyyy")),
          QStringLiteral("Регистрационный номер ККТ: нет"), QStringLiteral("ИНН пользователя: нет"),
          QStringLiteral("Версия ФФД: ФФД 1.05"), QStringLiteral("ОФД: не задан"),
          QStringLiteral("Неотправленных документов в ОФД: 0")}},
        {"a registered register over TCP with unsent documents and a storage near its end",
         [&] {
             const QString Kkt2 = QStringLiteral("kkt2");
             VirtualBench().EditRegister(Kkt2, [&](TVirtualRegister &R) {
                 R.FN.State = TFNState::Registered;
                 R.FN.ValidUntil = QDate::currentDate().addDays(10);
                 R.FN.Unsent = 2;
                 R.FN.FirstUnsent = FirstUnsent;
             });
             VirtualBench().SetTableValue(Kkt2, 18, 1, 2, ValidINN);
             VirtualBench().SetTableValue(Kkt2, 18, 1, 3, TcpRegisterRNM());
             VirtualBench().SetTableValue(Kkt2, 18, 1, 10, QStringLiteral("ОФД Тест"));
             VirtualBench().SetTableValue(Kkt2, 18, 1, 12, QStringLiteral("7704211201"));
             VirtualBench().SetTableValue(Kkt2, 19, 1, 1, QStringLiteral("ofd.example.ru"));
             VirtualBench().SetTableValue(Kkt2, 19, 1, 2, 7777);
             SetTCPConnection(*Driver, QStringLiteral("127.0.0.1"), 7778);
         },
         {QStringLiteral("Модель: Касса-20К"), QStringLiteral("Заводской номер: ") + TcpRegisterSerial,
          QStringLiteral("Версия ПО ККТ: 2.8.1 от 14.06.2017"), QStringLiteral("ФН: ") + Serial(QStringLiteral("kkt2")),
          QStringLiteral("Состояние ФН: зарегистрирован; срок действия истекает через 10 дн.; "
                         "документ ждет отправки в ОФД более 30 дней"),
          QStringLiteral("Срок действия ФН: до ")
              + QDate::currentDate().addDays(10).toString(QStringLiteral("dd.MM.yyyy")),
          QStringLiteral("Регистрационный номер ККТ: ") + TcpRegisterRNM(),
          QStringLiteral("ИНН пользователя: ") + ValidINN, QStringLiteral("Версия ФФД: ФФД 1.05"),
          QStringLiteral("ОФД: ОФД Тест, ИНН 7704211201, сервер ofd.example.ru:7777"),
          QStringLiteral("Неотправленных документов в ОФД: 2, первый от 05.03.2018 14:07")}},
        {"a model without the ОФД table",
         [&] {
             TVirtualRegister R = MakeVirtualRegister(QStringLiteral("old"), VirtualModelNoOFD);
             R.Serial = QStringLiteral("0000000777");
             R.FN.Serial = QStringLiteral("9999078900000777");
             R.FN.ValidUntil = Valid;
             VirtualBench().AddRegister(R);
             VirtualBench().AddPort(4, QStringLiteral("old"));
             VirtualBench().SetTableValue(QStringLiteral("old"), 18, 1, 10, QStringLiteral("ОФД Тест"));
             SetSerialConnection(*Driver, 4, 115200);
         },
         {QStringLiteral("Модель: Касса-5"), QStringLiteral("Заводской номер: 0000000777"),
          QStringLiteral("Версия ПО ККТ: 1.6.0 от 01.11.2016"), QStringLiteral("ФН: 9999078900000777"),
          QStringLiteral("Состояние ФН: не зарегистрирован"),
          QStringLiteral("Срок действия ФН: до ") + Valid.toString(QStringLiteral("dd.MM.yyyy")),
          QStringLiteral("Регистрационный номер ККТ: нет"), QStringLiteral("ИНН пользователя: нет"),
          QStringLiteral("Версия ФФД: ФФД 1.0 beta"), QStringLiteral("ОФД: ОФД Тест"),
          QStringLiteral("Неотправленных документов в ОФД: 0")}},
        {"one fact that cannot be read",
         [&] {
             VirtualBench().EditRegister(QStringLiteral("kkt1"), [&](TVirtualRegister &R) { R.FN.ValidUntil = Valid; });
             SetSerialConnection(*Driver, 3, 115200);
             VirtualBench().InjectFault(QStringLiteral("GetECRStatus"), 200, true, FaultText);
         },
         {QStringLiteral("Модель: Касса-100Ф"), QStringLiteral("Заводской номер: не введен"),
          QStringLiteral("Версия ПО ККТ: не удалось прочитать (Ошибка 200, ") + FaultText + u')',
          QStringLiteral("ФН: ") + Serial(QStringLiteral("kkt1")), QStringLiteral("Состояние ФН: не зарегистрирован"),
          QStringLiteral("Срок действия ФН: до ") + Valid.toString(QStringLiteral("dd.MM.yyyy")),
          QStringLiteral("Регистрационный номер ККТ: нет"), QStringLiteral("ИНН пользователя: нет"),
          QStringLiteral("Версия ФФД: ФФД 1.05"), QStringLiteral("ОФД: не задан"),
          QStringLiteral("Неотправленных документов в ОФД: 0")}},
        {"nothing on the port",
         [&] { SetSerialConnection(*Driver, 9, 115200); },
         {QStringLiteral("Нет связи с ККТ: Ошибка -1, Нет связи")}},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TearDown();
        SetUp();
        Case.Prepare();
        VirtualBench().ClearLog();
        QString Copied;
        const QStringList Lines =
            OpenSummary(&Copied, Case.Lines.size() > 1 && Case.Lines[0].endsWith(QStringLiteral("Касса-20К"))
                                     ? QStringLiteral("DriverSettingsSummary")
                                     : QString());
        EXPECT_EQ(Lines, Case.Lines);
        EXPECT_EQ(Copied, Case.Lines.join(u'\n'));
        // The register is free again once the summary is read.
        const QStringList Log = VirtualBench().Log();
        const qsizetype Shown = Log.indexOf(QStringLiteral("ShowProperties"));
        ASSERT_GE(Shown, 0);
        ASSERT_GT(Log.size(), Shown + 1);
        EXPECT_EQ(Log.last(), QStringLiteral("Disconnect"));
        EXPECT_TRUE(Dialogs.Messages().isEmpty()) << Dialogs.Errors().join(u'\n').toStdString();
    }
}
