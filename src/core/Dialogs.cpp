#include "core/Dialogs.h"

#include "core/Exceptions.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace {
TQtDialogs QtDialogs;
IDialogs *Current = nullptr;

QWidget *DialogParent()
{
    return QApplication::activeWindow();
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
                                 const QString &ADefaultName)
{
    return QFileDialog::getOpenFileName(DialogParent(), ATitle, ADefaultName, AFilter);
}

QString TQtDialogs::SaveFileName(const QString &ATitle, const QString &AFilter,
                                 const QString &ADefaultName, const QString &ADefaultSuffix)
{
    QFileDialog Dialog(DialogParent(), ATitle, QString(), AFilter);
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setDefaultSuffix(ADefaultSuffix);
    if (!ADefaultName.isEmpty())
        Dialog.selectFile(ADefaultName);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return QString();
    return Dialog.selectedFiles().constFirst();
}

bool TQtDialogs::SetUpPrinter(QPrinter &APrinter, const QString &ATitle)
{
    QPrintDialog Dialog(&APrinter, DialogParent());
    Dialog.setWindowTitle(ATitle);
    return Dialog.exec() == QDialog::Accepted;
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
    FPrintRequests.clear();
    FPrinterFiles.clear();
}

void TScriptedDialogs::Add(TMessageKind AKind, const QString &AText, const QString &ATitle)
{
    const TShownMessage Message{AKind, ATitle, AText};
    FMessages.append(Message);
    if (FOnMessage)
        FOnMessage(Message);
}

void TScriptedDialogs::ShowError(const QString &AText, const QString &ATitle)
{
    Add(TMessageKind::Error, AText, ATitle);
}

void TScriptedDialogs::ShowInformation(const QString &AText, const QString &ATitle)
{
    Add(TMessageKind::Information, AText, ATitle);
}

void TScriptedDialogs::ShowPlain(const QString &AText, const QString &ATitle)
{
    Add(TMessageKind::Plain, AText, ATitle);
}

QString TScriptedDialogs::OpenFileName(const QString &ATitle, const QString &AFilter,
                                       const QString &ADefaultName)
{
    FFileRequests.append({false, ATitle, AFilter, ADefaultName});
    return FFileNames.isEmpty() ? QString() : FFileNames.takeFirst();
}

QString TScriptedDialogs::SaveFileName(const QString &ATitle, const QString &AFilter,
                                       const QString &ADefaultName, const QString &)
{
    FFileRequests.append({true, ATitle, AFilter, ADefaultName});
    return FFileNames.isEmpty() ? QString() : FFileNames.takeFirst();
}

bool TScriptedDialogs::SetUpPrinter(QPrinter &APrinter, const QString &ATitle)
{
    FPrintRequests.append(ATitle);
    const QString FileName = FPrinterFiles.isEmpty() ? QString() : FPrinterFiles.takeFirst();
    if (FileName.isEmpty())
        return false;
    APrinter.setOutputFormat(QPrinter::PdfFormat);
    APrinter.setOutputFileName(FileName);
    return true;
}
