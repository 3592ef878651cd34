// The messages and file dialogs of the program are written into the session log.
#include "support/SessionLogTest.h"

#include "core/Dialogs.h"
#include "core/Printer.h"
#include "pages/ReportDocument.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using TDialogsLog = TSessionLogTest;

TEST_F(TDialogsLog, MessagesAndFileDialogsAreLogged)
{
    TScriptedDialogs Scripted;
    ShowErrorBox(QStringLiteral("Ошибка 1, Нет связи\r\nПроверьте кабель"));
    ShowInfoBox(QStringLiteral("Готово"));
    ShowMessageBox(QStringLiteral("Заводской номер успешно введен!"));
    Scripted.QueueFileName(QStringLiteral("/tmp/отчет.txt"));
    Dialogs().SaveFileName(QStringLiteral("Сохранить"), QString(), QString(), QString());
    Dialogs().OpenFileName(QStringLiteral("Открыть шаблон"), QString(), QString(), QStringLiteral("xml"));
    EXPECT_EQ(Events(),
              QStringList({"[ошибка] Ошибка 1, Нет связи\\r\\nПроверьте кабель.", "[информация] Готово",
                           "[сообщение] Заводской номер успешно введен!", "[сохранить файл] Сохранить: /tmp/отчет.txt",
                           "[открыть файл] Открыть шаблон: отменено"}));
    EXPECT_EQ(Scripted.Messages().size(), 3); // the dialogs still get everything
}

// The printer chosen and each report printed on it, by name, or the file a printer writes.
TEST_F(TDialogsLog, ThePrinterAndEachPrintAreLogged)
{
    TScriptedDialogs Scripted;
    QTemporaryDir Dir;
    const QString Printed = Dir.filePath(QStringLiteral("печать.pdf"));
    Scripted.QueuePrinterFile(Printed);
    Scripted.QueuePrinterFile(QString()); // the user cancels
    TPrinter Printer;
    SetReportPageLayout(Printer.Device());
    ASSERT_TRUE(Dialogs().SetUpPrinter(Printer, QStringLiteral("Печать отчета")));
    PrintReport(Printer, TReportHeader{QStringLiteral("Касса-5"), QStringLiteral("77"), QDate(2018, 3, 5)},
                {QStringLiteral("строка")});
    TPrinter Other;
    EXPECT_FALSE(Dialogs().SetUpPrinter(Other, QStringLiteral("Печать отчета")));
    EXPECT_EQ(Events(), QStringList({"[печать] Печать отчета: выбран файл " + Printed,
                                     "[печать] отчет напечатан: файл " + Printed + ", страниц: 1",
                                     "[печать] Печать отчета: отменено"}));
    EXPECT_TRUE(QFile::exists(Printed));
}

} // namespace
