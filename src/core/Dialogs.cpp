#include "core/Dialogs.h"

#include "core/Exceptions.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {
TQtDialogs QtDialogs;
IDialogs *Current = nullptr;

QWidget *DialogParent()
{
    return QApplication::activeWindow();
}

// The open and the save dialog: the name offered, the extension added to a name typed without
// one; the open dialog takes existing files only, the save dialog asks before it replaces one
// (Qt's default, DontConfirmOverwrite unset).
QString RunFileDialog(QFileDialog::AcceptMode AMode, const QString &ATitle, const QString &AFilter,
                      const QString &ADefaultName, const QString &ADefaultSuffix)
{
    QFileDialog Dialog(DialogParent(), ATitle, QString(), AFilter);
    Dialog.setAcceptMode(AMode);
    Dialog.setFileMode(AMode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    Dialog.setDefaultSuffix(ADefaultSuffix);
    if (!ADefaultName.isEmpty())
        Dialog.selectFile(ADefaultName);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return QString();
    return Dialog.selectedFiles().constFirst();
}
} // namespace

IDialogs &Dialogs()
{
    return Current ? *Current : static_cast<IDialogs &>(QtDialogs);
}

void SetDialogs(IDialogs *ADialogs)
{
    Current = ADialogs;
}

QString ApplicationTitle()
{
    const QString Path = QCoreApplication::applicationFilePath();
    if (Path.isEmpty())
        return QCoreApplication::applicationName();
    return QFileInfo(Path).completeBaseName();
}

QString ErrorBoxText(const QString &AMessage)
{
    if (!AMessage.isEmpty() && AMessage.back().unicode() > u'.')
        return AMessage + u'.';
    return AMessage;
}

void ShowErrorBox(const QString &AMessage)
{
    Dialogs().ShowError(ErrorBoxText(AMessage), ApplicationTitle());
}

void ShowException(const std::exception &E)
{
    ShowErrorBox(ExceptionMessage(E));
}

void ShowInfoBox(const QString &AText)
{
    Dialogs().ShowInformation(AText, ApplicationTitle());
}

void ShowMessageBox(const QString &AText)
{
    Dialogs().ShowPlain(AText, ApplicationTitle());
}

void TQtDialogs::ShowError(const QString &AText, const QString &ATitle)
{
    QMessageBox::critical(DialogParent(), ATitle, AText);
}

void TQtDialogs::ShowInformation(const QString &AText, const QString &ATitle)
{
    QMessageBox::information(DialogParent(), ATitle, AText);
}

void TQtDialogs::ShowPlain(const QString &AText, const QString &ATitle)
{
    QMessageBox Box(QMessageBox::NoIcon, ATitle, AText, QMessageBox::Ok, DialogParent());
    Box.exec();
}

QString TQtDialogs::OpenFileName(const QString &ATitle, const QString &AFilter,
                                 const QString &ADefaultName, const QString &ADefaultSuffix)
{
    return RunFileDialog(QFileDialog::AcceptOpen, ATitle, AFilter, ADefaultName, ADefaultSuffix);
}

QString TQtDialogs::SaveFileName(const QString &ATitle, const QString &AFilter,
                                 const QString &ADefaultName, const QString &ADefaultSuffix)
{
    return RunFileDialog(QFileDialog::AcceptSave, ATitle, AFilter, ADefaultName, ADefaultSuffix);
}

TScriptedDialogs::TScriptedDialogs()
{
    SetDialogs(this);
}

TScriptedDialogs::~TScriptedDialogs()
{
    if (Current == this)
        SetDialogs(nullptr);
}

QStringList TScriptedDialogs::Texts(TMessageKind AKind) const
{
    QStringList Result;
    for (const auto &M : FMessages)
        if (M.Kind == AKind)
            Result.append(M.Text);
    return Result;
}

QStringList TScriptedDialogs::Errors() const
{
    return Texts(TMessageKind::Error);
}

QStringList TScriptedDialogs::Informations() const
{
    return Texts(TMessageKind::Information);
}

QStringList TScriptedDialogs::PlainMessages() const
{
    return Texts(TMessageKind::Plain);
}

void TScriptedDialogs::Clear()
{
    FMessages.clear();
    FFileRequests.clear();
    FFileNames.clear();
}

void TScriptedDialogs::ShowError(const QString &AText, const QString &ATitle)
{
    FMessages.append({TMessageKind::Error, ATitle, AText});
}

void TScriptedDialogs::ShowInformation(const QString &AText, const QString &ATitle)
{
    FMessages.append({TMessageKind::Information, ATitle, AText});
}

void TScriptedDialogs::ShowPlain(const QString &AText, const QString &ATitle)
{
    FMessages.append({TMessageKind::Plain, ATitle, AText});
}

QString TScriptedDialogs::OpenFileName(const QString &ATitle, const QString &AFilter,
                                       const QString &ADefaultName, const QString &ADefaultSuffix)
{
    FFileRequests.append({false, ATitle, AFilter, ADefaultName, ADefaultSuffix});
    return FFileNames.isEmpty() ? QString() : FFileNames.takeFirst();
}

QString TScriptedDialogs::SaveFileName(const QString &ATitle, const QString &AFilter,
                                       const QString &ADefaultName, const QString &ADefaultSuffix)
{
    FFileRequests.append({true, ATitle, AFilter, ADefaultName, ADefaultSuffix});
    return FFileNames.isEmpty() ? QString() : FFileNames.takeFirst();
}
