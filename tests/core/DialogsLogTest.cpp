// The messages and file dialogs of the program are written into the session log.
#include "support/SessionLogTest.h"

#include "core/Dialogs.h"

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

} // namespace
