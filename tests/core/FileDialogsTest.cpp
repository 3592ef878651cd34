// The program's own file dialogs (the Qt ones behind the dialog interface), answered as a user
// answers them: a name typed without extension, the question before a file is replaced.
#include "core/Dialogs.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// What the user saw of the modal windows.
struct TSeen
{
    QString DefaultSuffix;
    bool ConfirmOverwrite = false;
    QStringList Questions;
};

// Runs ARun and answers the modal windows it opens: the file dialog gets ATyped in its name
// field and is accepted; a question or a warning is answered AAnswer (or closed), and when the
// file dialog is still open after it the user cancels the dialog. Every action is queued, so
// that each modal window's own event loop carries it out.
TSeen AnswerDialogs(const std::function<void()> &ARun, const QString &ATyped,
                    QMessageBox::StandardButton AAnswer = QMessageBox::Yes)
{
    TSeen Seen;
    QSet<QWidget *> Handled;
    QTimer Timer;
    Timer.setInterval(20);
    const QDeadlineTimer Deadline(60000);
    QObject::connect(&Timer, &QTimer::timeout, [&] {
        QWidget *Modal = QApplication::activeModalWidget();
        if (!Modal || !Modal->isVisible())
            return;
        if (Deadline.hasExpired()) {
            ADD_FAILURE() << "a modal window stays open: " << Modal->metaObject()->className();
            if (auto *Dialog = qobject_cast<QDialog *>(Modal))
                Dialog->reject();
            return;
        }
        if (Handled.contains(Modal)) {
            if (qobject_cast<QFileDialog *>(Modal) && !Seen.Questions.isEmpty() && !Handled.contains(nullptr)) {
                Handled.insert(nullptr); // cancelled once
                QMetaObject::invokeMethod(Modal, "reject", Qt::QueuedConnection);
            }
            return;
        }
        Handled.insert(Modal);
        if (auto *Dialog = qobject_cast<QFileDialog *>(Modal)) {
            Seen.DefaultSuffix = Dialog->defaultSuffix();
            Seen.ConfirmOverwrite = !Dialog->testOption(QFileDialog::DontConfirmOverwrite);
            auto *Name = Dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!Name) {
                ADD_FAILURE() << "the file dialog has no name field";
                QMetaObject::invokeMethod(Dialog, "reject", Qt::QueuedConnection);
                return;
            }
            Name->setText(ATyped);
            QMetaObject::invokeMethod(Dialog, "accept", Qt::QueuedConnection);
        } else if (auto *Box = qobject_cast<QMessageBox *>(Modal)) {
            Seen.Questions.append(Box->text());
            QAbstractButton *Button = Box->button(AAnswer);
            if (Button)
                QMetaObject::invokeMethod(Button, "click", Qt::QueuedConnection);
            else
                QMetaObject::invokeMethod(Box, "reject", Qt::QueuedConnection);
        }
    });
    Timer.start();
    ARun();
    return Seen;
}

class TFileDialogs : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        SetDialogs(nullptr);
    }
    QString Path(const char *AName) const { return Dir.filePath(QString::fromUtf8(AName)); }
    void Create(const char *AName) const
    {
        QFile File(Path(AName));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write("old");
    }

    QTemporaryDir Dir;
    const QString Filter = QStringLiteral("*.txt (*.txt);;*.* (*.*)");
};

TEST_F(TFileDialogs, SaveCompletesTheNameAndAsksBeforeReplacingAFile)
{
    Create("report.txt");
    struct TCase
    {
        const char *Typed;
        QMessageBox::StandardButton Answer;
        QString Result;
        int Questions;
    };
    const TCase Cases[] = {
        {"new", QMessageBox::Yes, Path("new.txt"), 0},
        {"report", QMessageBox::Yes, Path("report.txt"), 1},
        {"report", QMessageBox::No, QString(), 1}, // the dialog stays open, then the user cancels
        {"named.log", QMessageBox::Yes, Path("named.log"), 0},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Typed);
        QString Result = QStringLiteral("<не вернулся>");
        const TSeen Seen = AnswerDialogs(
            [&] {
                Result = Dialogs().SaveFileName(QStringLiteral("Сохранить"), Filter, QStringLiteral("Fiscalization"),
                                                QStringLiteral("txt"));
            },
            Path(Case.Typed), Case.Answer);
        EXPECT_EQ(Result, Case.Result);
        EXPECT_EQ(Seen.DefaultSuffix, QStringLiteral("txt"));
        EXPECT_TRUE(Seen.ConfirmOverwrite);
        ASSERT_EQ(Seen.Questions.size(), Case.Questions);
        if (Case.Questions) {
            EXPECT_TRUE(Seen.Questions.first().contains(QStringLiteral("report.txt")))
                << Seen.Questions.first().toStdString();
        }
    }
}

TEST_F(TFileDialogs, OpenCompletesANameTypedWithoutExtension)
{
    Create("params.txt");
    Create("template.xml");
    Create("plain");
    struct TCase
    {
        const char *Typed;
        const char *Suffix;
        QString Result;
        int Warnings; // "not found": the dialog stays open, then the user cancels
    };
    const TCase Cases[] = {
        {"params", "txt", Path("params.txt"), 0},
        {"params.txt", "txt", Path("params.txt"), 0},
        {"template", "xml", Path("template.xml"), 0},
        {"template", "txt", QString(), 1},
        {"plain", "txt", QString(), 1}, // a name without extension means the completed one
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Typed);
        QString Result = QStringLiteral("<не вернулся>");
        const TSeen Seen = AnswerDialogs(
            [&] {
                Result = Dialogs().OpenFileName(QStringLiteral("Открыть"), Filter, QString(),
                                                QString::fromLatin1(Case.Suffix));
            },
            Path(Case.Typed), QMessageBox::Ok);
        EXPECT_EQ(Result, Case.Result);
        EXPECT_EQ(Seen.DefaultSuffix, QString::fromLatin1(Case.Suffix));
        EXPECT_EQ(Seen.Questions.size(), Case.Warnings);
    }
}

} // namespace
