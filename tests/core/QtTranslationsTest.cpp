// Qt's own dialogs, buttons and menus speak Russian: the application object loads Qt's
// translations at start.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {
QStringList VisibleButtonTexts(QWidget &AWidget)
{
    QStringList Texts;
    for (QPushButton *B : AWidget.findChildren<QPushButton *>())
        if (B->isVisibleTo(&AWidget))
            Texts.append(B->text());
    return Texts;
}
} // namespace

TEST(TQtTranslations, EditContextMenu)
{
    QLineEdit Edit;
    Edit.setText(QStringLiteral("текст"));
    std::unique_ptr<QMenu> Menu(Edit.createStandardContextMenu());
    QStringList Texts;
    for (QAction *A : Menu->actions())
        if (!A->isSeparator())
            Texts.append(A->text().section(u'\t', 0, 0));
    EXPECT_EQ(Texts, QStringList({"&Отменить действие", "&Повторить действие", "&Вырезать", "&Копировать", "В&ставить",
                                  "Удалить", "Выделить всё"}));
}

TEST(TQtTranslations, StandardButtons)
{
    QDialogButtonBox Box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    EXPECT_EQ(Box.button(QDialogButtonBox::Yes)->text(), "&Да");
    EXPECT_EQ(Box.button(QDialogButtonBox::No)->text(), "&Нет");
    EXPECT_EQ(Box.button(QDialogButtonBox::Cancel)->text(), "Отмена");
}

// Qt's own file dialog (the one the program gets where the desktop offers none): its controls,
// and its answer to a name that does not exist.
TEST(TQtTranslations, FileDialogAndItsFileNotFoundMessage)
{
    QTemporaryDir Dir;
    QFileDialog Dialog(nullptr, QStringLiteral("Открыть"), Dir.path(), QStringLiteral("Текстовые файлы (*.txt)"));
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setFileMode(QFileDialog::ExistingFile);
    Dialog.show();
    EXPECT_EQ(VisibleButtonTexts(Dialog), QStringList({"&Открыть", "Отмена"}));
    QStringList Labels;
    for (QLabel *L : Dialog.findChildren<QLabel *>())
        Labels.append(L->text());
    EXPECT_TRUE(Labels.contains("&Имя файла:")) << Labels.join(u'|').toStdString();
    EXPECT_TRUE(Labels.contains("Типы файлов:")) << Labels.join(u'|').toStdString();

    // The message box is modal: read and close it from a timer while it runs.
    QString Message;
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, [&] {
        if (auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            Message = Box->text();
            Box->done(0);
        }
    });
    Poll.start(10);
    auto *FileName = Dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(FileName, nullptr);
    FileName->setText(QStringLiteral("нет такого.txt"));
    QMetaObject::invokeMethod(&Dialog, "accept");
    EXPECT_EQ(Message, "нет такого.txt\nФайл не найден.\nПроверьте правильность указанного имени файла.");
    EXPECT_TRUE(Dialog.isVisible()); // the dialog waits for another name
}
