#include "core/Dialogs.h"

#include "base/Exceptions.h"
#include "core/Printer.h"
#include "device/SessionLog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

namespace {
TQtDialogs QtDialogs;
IDialogs *Current = nullptr;

QPointer<QWidget> Owner;

// The window a box belongs to: the modal dialog on display, else the main window. A box is
// modal to its window only: the program's other windows (the bench) stay usable meanwhile.
QWidget *DialogParent()
{
    if (QWidget *Modal = QApplication::activeModalWidget())
        return Modal;
    if (Owner)
        return Owner;
    return QApplication::activeWindow();
}

void RunMessageBox(QMessageBox::Icon AIcon, const QString &ATitle, const QString &AText)
{
    QWidget *Parent = DialogParent();
    QMessageBox Box(AIcon, ATitle, AText, QMessageBox::Ok, Parent);
    Box.setWindowModality(Parent ? Qt::WindowModal : Qt::ApplicationModal);
    Box.exec();
}

// The open and the save dialog: the name offered, the extension added to a name typed without
// one; the open dialog takes existing files only, the save dialog asks before it replaces one
// (Qt's default, DontConfirmOverwrite unset).
QString RunFileDialog(QFileDialog::AcceptMode AMode, const QString &ATitle, const QString &AFilter,
                      const QString &ADefaultName, const QString &ADefaultSuffix)
{
    QWidget *Parent = DialogParent();
    QFileDialog Dialog(Parent, ATitle, QString(), AFilter);
    Dialog.setWindowModality(Parent ? Qt::WindowModal : Qt::ApplicationModal);
    Dialog.setAcceptMode(AMode);
    Dialog.setFileMode(AMode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    Dialog.setDefaultSuffix(ADefaultSuffix);
    if (!ADefaultName.isEmpty())
        Dialog.selectFile(ADefaultName);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return QString();
    return Dialog.selectedFiles().constFirst();
}

IDialogs &Installed()
{
    return Current ? *Current : static_cast<IDialogs &>(QtDialogs);
}

// A file name is escaped as every other text of the log, so that a name with a line break
// cannot start a line of its own.
QString FileAnswer(const QString &AFileName)
{
    return AFileName.isEmpty() ? QStringLiteral("отменено") : SessionLogOneLine(QDir::toNativeSeparators(AFileName));
}

} // namespace

QString PrinterDescription(const TPrinter &APrinter)
{
    if (const QString File = APrinter.FileName(); !File.isEmpty())
        return QStringLiteral("файл ") + SessionLogOneLine(QDir::toNativeSeparators(File));
    return QStringLiteral("принтер ") + SessionLogQuoted(APrinter.PrinterName());
}

namespace {
// Every message and file dialog goes to the session log, whichever dialogs are installed.
class TLoggedDialogs : public IDialogs
{
public:
    void ShowError(const QString &AText, const QString &ATitle) override
    {
        LogSession(QStringLiteral("[ошибка] ") + SessionLogOneLine(AText));
        // Written before the box waits for the user: the reason stays also if the wizard is
        // killed meanwhile.
        FlushSessionLog();
        Installed().ShowError(AText, ATitle);
    }
    void ShowWarning(const QString &AText, const QString &ATitle) override
    {
        LogSession(QStringLiteral("[предупреждение] ") + SessionLogOneLine(AText));
        Installed().ShowWarning(AText, ATitle);
    }
    void ShowInformation(const QString &AText, const QString &ATitle) override
    {
        LogSession(QStringLiteral("[информация] ") + SessionLogOneLine(AText));
        Installed().ShowInformation(AText, ATitle);
    }
    void ShowPlain(const QString &AText, const QString &ATitle) override
    {
        LogSession(QStringLiteral("[сообщение] ") + SessionLogOneLine(AText));
        Installed().ShowPlain(AText, ATitle);
    }
    QString OpenFileName(const QString &ATitle, const QString &AFilter, const QString &ADefaultName,
                         const QString &ADefaultSuffix) override
    {
        const QString Result = Installed().OpenFileName(ATitle, AFilter, ADefaultName, ADefaultSuffix);
        LogSession(QStringLiteral("[открыть файл] ") + SessionLogOneLine(ATitle) + QStringLiteral(": ")
                   + FileAnswer(Result));
        return Result;
    }
    QString SaveFileName(const QString &ATitle, const QString &AFilter, const QString &ADefaultName,
                         const QString &ADefaultSuffix) override
    {
        const QString Result = Installed().SaveFileName(ATitle, AFilter, ADefaultName, ADefaultSuffix);
        LogSession(QStringLiteral("[сохранить файл] ") + SessionLogOneLine(ATitle) + QStringLiteral(": ")
                   + FileAnswer(Result));
        return Result;
    }
    bool SetUpPrinter(TPrinter &APrinter, const QString &ATitle) override
    {
        const bool Result = Installed().SetUpPrinter(APrinter, ATitle);
        LogSession(QStringLiteral("[печать] ") + SessionLogOneLine(ATitle) + QStringLiteral(": ")
                   + (Result ? QStringLiteral("выбран ") + PrinterDescription(APrinter) : QStringLiteral("отменено")));
        return Result;
    }
};
TLoggedDialogs LoggedDialogs;
} // namespace

IDialogs &Dialogs()
{
    return LoggedDialogs;
}

void SetDialogs(IDialogs *ADialogs)
{
    Current = ADialogs;
}

void SetDialogOwner(QWidget *AWindow)
{
    Owner = AWindow;
}

QWidget *DialogOwner()
{
    return Owner;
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

void ShowCaughtException()
{
    try {
        throw;
    } catch (const EAbort &) {
    } catch (const std::exception &E) {
        ShowException(E);
    } catch (...) {
        ShowErrorBox(QStringLiteral("Неизвестная ошибка"));
    }
}

bool CallHandler(const std::function<void()> &AHandler)
{
    try {
        AHandler();
        return true;
    } catch (...) {
        ShowCaughtException();
        return false;
    }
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
    RunMessageBox(QMessageBox::Critical, ATitle, AText);
}

void TQtDialogs::ShowWarning(const QString &AText, const QString &ATitle)
{
    RunMessageBox(QMessageBox::Warning, ATitle, AText);
}

void TQtDialogs::ShowInformation(const QString &AText, const QString &ATitle)
{
    RunMessageBox(QMessageBox::Information, ATitle, AText);
}

void TQtDialogs::ShowPlain(const QString &AText, const QString &ATitle)
{
    RunMessageBox(QMessageBox::NoIcon, ATitle, AText);
}

QString TQtDialogs::OpenFileName(const QString &ATitle, const QString &AFilter, const QString &ADefaultName,
                                 const QString &ADefaultSuffix)
{
    return RunFileDialog(QFileDialog::AcceptOpen, ATitle, AFilter, ADefaultName, ADefaultSuffix);
}

QString TQtDialogs::SaveFileName(const QString &ATitle, const QString &AFilter, const QString &ADefaultName,
                                 const QString &ADefaultSuffix)
{
    return RunFileDialog(QFileDialog::AcceptSave, ATitle, AFilter, ADefaultName, ADefaultSuffix);
}

bool TQtDialogs::SetUpPrinter(TPrinter &APrinter, const QString &ATitle)
{
    return APrinter.Choose(DialogParent(), ATitle);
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

QStringList TScriptedDialogs::Warnings() const
{
    return Texts(TMessageKind::Warning);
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

void TScriptedDialogs::ShowWarning(const QString &AText, const QString &ATitle)
{
    Add(TMessageKind::Warning, AText, ATitle);
}

void TScriptedDialogs::ShowInformation(const QString &AText, const QString &ATitle)
{
    Add(TMessageKind::Information, AText, ATitle);
}

void TScriptedDialogs::ShowPlain(const QString &AText, const QString &ATitle)
{
    Add(TMessageKind::Plain, AText, ATitle);
}

QString TScriptedDialogs::OpenFileName(const QString &ATitle, const QString &AFilter, const QString &ADefaultName,
                                       const QString &ADefaultSuffix)
{
    FFileRequests.append({false, ATitle, AFilter, ADefaultName, ADefaultSuffix});
    return FFileNames.isEmpty() ? QString() : FFileNames.takeFirst();
}

QString TScriptedDialogs::SaveFileName(const QString &ATitle, const QString &AFilter, const QString &ADefaultName,
                                       const QString &ADefaultSuffix)
{
    FFileRequests.append({true, ATitle, AFilter, ADefaultName, ADefaultSuffix});
    return FFileNames.isEmpty() ? QString() : FFileNames.takeFirst();
}

bool TScriptedDialogs::SetUpPrinter(TPrinter &APrinter, const QString &ATitle)
{
    FPrintRequests.append(ATitle);
    const QString FileName = FPrinterFiles.isEmpty() ? QString() : FPrinterFiles.takeFirst();
    if (FileName.isEmpty())
        return false;
    APrinter.PrintIntoFile(FileName);
    return true;
}
