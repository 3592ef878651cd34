#pragma once
// The bench window: the simulated registers standing beside the computer, one row a register
// with its identity, link, state, its restart and power buttons and its paper tape. It stands
// beside the wizard's main window and stays usable while the wizard's message boxes are up.

#include "emulator/VirtualBench.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// "работает", "перезагружается...", "ждет перезагрузки: новый заводской номер", ...
QString VirtualRegisterStatusText(TVirtualRegisterStatus AStatus);
// Where the register is reached: "COM3, 115200; TCP 127.0.0.1:7778", or "не подключен".
QString VirtualRegisterLinks(const TVirtualRegister &ARegister, const QList<TVirtualPort> &APorts);

// Where the bench window (its frame of ABench) goes beside the main window's frame AMain on the
// screen's free area AFree: right of it, else left of it, else both moved to stand side by side,
// else at the screen's right edge; and where the main window's frame goes then.
struct TBenchWindowPlace
{
    QPoint Bench;
    QPoint Main;
};
TBenchWindowPlace BenchWindowPlace(const QRect &AMain, const QSize &ABench, const QRect &AFree);

// How the rows of a new bench window appear: all with the window, or one per turn of the event
// loop once it is shown, so that the first paint of many controls and fonts does not hold the
// program's other windows.
enum class TBenchRows { AtOnce, OnePerTurn };

class TfmVirtualBench : public QWidget
{
    Q_OBJECT
public:
    // AMainWindow: the window it stands beside; it is not the bench window's parent, so that a
    // box modal to the main window leaves this window usable.
    explicit TfmVirtualBench(QWidget *AMainWindow, TBenchRows ARows = TBenchRows::AtOnce);
    ~TfmVirtualBench() override;

    // Shows or hides the window; shown again, it stands where it stood.
    void SetShown(bool AShown);
    void Toggle();
    // Reads the bench again (also on its own, a few times a second while shown).
    void Refresh();

    // The shortcut that hides and shows the window, in either window.
    static QKeySequence ShortcutKey();
    // Whether every row is there (TBenchRows::OnePerTurn shows them after the window).
    bool AllRowsShown() const { return FRowsShown == FRows.size(); }

protected:
    void showEvent(QShowEvent *AEvent) override;
    void hideEvent(QHideEvent *AEvent) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    struct TRow
    {
        QString Id;
        QGroupBox *gbRegister;
        QLabel *lblModel;
        QLabel *lblSerial;
        QLabel *lblLink;
        QLabel *lblState;
        QPushButton *btnRestart;
        QPushButton *btnPower;
        QPlainTextEdit *memTape;
    };
    void AddRow(QWidget *AParent, const QString &AId);
    void UpdateRow(TRow &ARow);
    void Restart(const QString &AId);
    void TogglePower(const QString &AId);
    // Beside the main window: right of it, or left, or both moved so that they fit the screen.
    void PlaceBeside();
    void QueueNextRow();
    void ShowNextRow();

    QPointer<QWidget> FMainWindow;
    QList<TRow> FRows;
    QTimer *FTimer;
    bool FPlaced = false;
    QRect FPlace;
    qsizetype FRowsShown = 0;
    QTimer *FNextRow;
};

// Opens the bench window beside AMainWindow, with its shortcut; the window goes with the main
// window. Only the start-up on the virtual register (and its tests) calls this.
TfmVirtualBench *OpenVirtualBenchWindow(QWidget *AMainWindow, TBenchRows ARows = TBenchRows::AtOnce);
// The bench window, nullptr when there is none.
TfmVirtualBench *VirtualBenchWindow();
