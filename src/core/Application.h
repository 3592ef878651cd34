#pragma once
// The application object: what an event handler throws ends in the standard error box, and
// the window goes on running.

#include <QApplication>
#include <QTranslator>

class TApplication : public QApplication
{
    Q_OBJECT
public:
    // With TFormFonts::Later the program sets the forms' fonts itself (SetFormFonts), so that it
    // does other work while the system's font configuration loads; where nothing loads aside
    // (Windows, a single processor) the constructor sets them all the same.
    enum class TFormFonts { Now, Later };
    TApplication(int &argc, char **argv, TFormFonts AFonts = TFormFonts::Now);
    ~TApplication() override;
    // Waits until the font configuration is loaded and sets the fonts the forms are designed in,
    // and those that SetFormFont held back; once, before the first window is shown (it may be
    // built before, so that building it runs while the font configuration loads).
    void SetFormFonts();
    bool notify(QObject *AReceiver, QEvent *AEvent) override;
    // SIGTERM, SIGINT and SIGHUP (logout, Ctrl+C, kill) close every window as the user would,
    // so that the program ends the ordinary way: searches stopped, bench and log written. On
    // Windows the same for the console's events (Ctrl+C, Ctrl+Break, the console closed, logoff,
    // shutdown).
    void CloseOnTerminationSignals();

private:
    // Qt's own texts (file dialogs, standard buttons, edit menus) in Russian.
    QTranslator FQtTranslator;
    bool FFormFontsSet = false;
};

// The family that draws a font the forms are designed in (Tahoma, Arial, Courier New): the font
// itself where it is installed, else its metric twin. Asked for a family it lacks, Qt looks
// through every font for a stand-in before it comes to the twin. Waits for the font
// configuration where it still loads.
QString FormFontFamily(const QString &ADesignFamily);
// Sets on AWidget a font designed in one of those families, drawn in FormFontFamily's; while
// the font configuration still loads aside, when it is loaded (TApplication::SetFormFonts).
void SetFormFont(QWidget *AWidget, const QFont &ADesignFont);
