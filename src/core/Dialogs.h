#pragma once
// Every modal dialog of the program goes through IDialogs: the program shows real Qt dialogs,
// tests install TScriptedDialogs, queue answers and read every message shown.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <type_traits>

class TPrinter;
class QWidget;

enum class TMessageKind
{
    Error,
    Warning,
    Information,
    Plain
};

struct TShownMessage
{
    TMessageKind Kind;
    QString Title;
    QString Text;
};

class IDialogs
{
public:
    virtual ~IDialogs() = default;
    // Error icon, OK button.
    virtual void ShowError(const QString &AText, const QString &ATitle) = 0;
    // Warning icon, OK button: something to know that does not stop the work.
    virtual void ShowWarning(const QString &AText, const QString &ATitle) = 0;
    // Information icon, OK button.
    virtual void ShowInformation(const QString &AText, const QString &ATitle) = 0;
    // No icon, OK button.
    virtual void ShowPlain(const QString &AText, const QString &ATitle) = 0;
    // A file name to open or to save, or an empty string when the user cancels.
    // AFilter is a Qt name filter ("Текстовые файлы (*.txt)"); ADefaultName may be empty;
    // ADefaultSuffix ("txt", without the point) completes a name typed without extension. The
    // save dialog asks before it replaces an existing file.
    virtual QString OpenFileName(const QString &ATitle, const QString &AFilter, const QString &ADefaultName,
                                 const QString &ADefaultSuffix) = 0;
    virtual QString SaveFileName(const QString &ATitle, const QString &AFilter, const QString &ADefaultName,
                                 const QString &ADefaultSuffix) = 0;
    // The print dialog: the user chooses a printer and its settings for APrinter; false when
    // the user cancels.
    virtual bool SetUpPrinter(TPrinter &APrinter, const QString &ATitle) = 0;
};

// The dialogs in force (the Qt ones unless a test installed others); every message and file
// dialog also goes to the session log.
IDialogs &Dialogs();
// Installs ADialogs (not owned); nullptr brings back the Qt dialogs.
void SetDialogs(IDialogs *ADialogs);

// The printer APrinter prints on, as the session log names it: "принтер \"<name>\"", or
// "файл <path>" when it prints into a file.
QString PrinterDescription(const TPrinter &APrinter);

// The window the boxes and file dialogs are modal to when no modal dialog is on display (the
// main window); nullptr: the active window. Other windows stay usable while a box is up.
void SetDialogOwner(QWidget *AWindow);
QWidget *DialogOwner();

// The application's title: the program file's name without its extension.
QString ApplicationTitle();

// The standard error box: the message with a full stop appended when its last character's code
// is above that of "."; the application's title.
QString ErrorBoxText(const QString &AMessage);
void ShowErrorBox(const QString &AMessage);
void ShowException(const std::exception &E);
// Inside a catch block: shows the exception being handled in the standard error box; an EAbort
// (a stop, not a failure) stays silent.
void ShowCaughtException();
// Runs an event handler and catches there what it throws, shown by ShowCaughtException; false
// when it threw.
bool CallHandler(const std::function<void()> &AHandler);

// QObject::connect for the program's handlers: AHandler (a member function of AContext, or a
// function object) runs through CallHandler, so that what it throws ends at the slot's boundary
// in the standard error box and never passes through Qt. The handler takes the signal's
// arguments or none; as with connect, it runs in AContext's thread and goes with AContext.
template <typename TSender, typename TSignal, typename TContext, typename THandler>
QMetaObject::Connection ConnectHandler(const TSender *ASender, TSignal ASignal, TContext *AContext, THandler AHandler,
                                       Qt::ConnectionType AType = Qt::AutoConnection)
{
    return QObject::connect(
        ASender, ASignal, AContext,
        [AContext, AHandler](auto &&...AArgs) -> void {
            CallHandler([&] {
                if constexpr (std::is_member_function_pointer_v<THandler>) {
                    if constexpr (std::is_invocable_v<THandler, TContext *, decltype(AArgs)...>)
                        std::invoke(AHandler, AContext, AArgs...);
                    else
                        std::invoke(AHandler, AContext);
                } else {
                    if constexpr (std::is_invocable_v<const THandler &, decltype(AArgs)...>)
                        std::invoke(AHandler, AArgs...);
                    else
                        std::invoke(AHandler);
                }
            });
        },
        AType);
}

// An information box with the application's title.
void ShowInfoBox(const QString &AText);
// A plain message (no icon) with the application's title.
void ShowMessageBox(const QString &AText);

class TQtDialogs : public IDialogs
{
public:
    void ShowError(const QString &AText, const QString &ATitle) override;
    void ShowWarning(const QString &AText, const QString &ATitle) override;
    void ShowInformation(const QString &AText, const QString &ATitle) override;
    void ShowPlain(const QString &AText, const QString &ATitle) override;
    QString OpenFileName(const QString &ATitle, const QString &AFilter, const QString &ADefaultName,
                         const QString &ADefaultSuffix) override;
    QString SaveFileName(const QString &ATitle, const QString &AFilter, const QString &ADefaultName,
                         const QString &ADefaultSuffix) override;
    bool SetUpPrinter(TPrinter &APrinter, const QString &ATitle) override;
};

// Answers from a queue and records everything shown. A file dialog with no queued answer
// counts as cancelled; so does a print dialog.
class TScriptedDialogs : public IDialogs
{
public:
    struct TFileRequest
    {
        bool Save;
        QString Title;
        QString Filter;
        QString DefaultName;
        QString DefaultSuffix;
    };

    TScriptedDialogs();
    ~TScriptedDialogs() override;

    void QueueFileName(const QString &AFileName) { FFileNames.append(AFileName); }
    void QueueCancel() { FFileNames.append(QString()); }
    // The next print dialog chooses a printer that writes a PDF file to AFileName; an empty
    // name cancels it.
    void QueuePrinterFile(const QString &AFileName) { FPrinterFiles.append(AFileName); }
    // Runs while each message is "on screen", before the user's OK: what a person does then
    // (for example restart the register when the message asks for it).
    void OnMessage(std::function<void(const TShownMessage &)> AAction) { FOnMessage = std::move(AAction); }

    const QList<TShownMessage> &Messages() const { return FMessages; }
    const QList<TFileRequest> &FileRequests() const { return FFileRequests; }
    // Titles of the print dialogs opened.
    const QStringList &PrintRequests() const { return FPrintRequests; }
    QStringList Errors() const;
    QStringList Warnings() const;
    QStringList Informations() const;
    QStringList PlainMessages() const;
    QStringList Texts(TMessageKind AKind) const;
    void Clear();

    void ShowError(const QString &AText, const QString &ATitle) override;
    void ShowWarning(const QString &AText, const QString &ATitle) override;
    void ShowInformation(const QString &AText, const QString &ATitle) override;
    void ShowPlain(const QString &AText, const QString &ATitle) override;
    QString OpenFileName(const QString &ATitle, const QString &AFilter, const QString &ADefaultName,
                         const QString &ADefaultSuffix) override;
    QString SaveFileName(const QString &ATitle, const QString &AFilter, const QString &ADefaultName,
                         const QString &ADefaultSuffix) override;
    bool SetUpPrinter(TPrinter &APrinter, const QString &ATitle) override;

private:
    void Add(TMessageKind AKind, const QString &AText, const QString &ATitle);

    QList<TShownMessage> FMessages;
    QList<TFileRequest> FFileRequests;
    QStringList FFileNames;
    QStringList FPrintRequests;
    QStringList FPrinterFiles;
    std::function<void(const TShownMessage &)> FOnMessage;
};
