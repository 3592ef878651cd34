#pragma once
// The driver's own settings dialog: the connection settings of the driver object, the bench
// with each register's state and paper tape, and the session log's folder.

#include "emulator/VirtualBench.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TVirtualOrmel;

class TfmVirtualProperties : public QDialog
{
    Q_OBJECT
public:
    explicit TfmVirtualProperties(TVirtualOrmel &ADriver, QWidget *AParent = nullptr);

    // The settings as the controls hold them.
    TVirtualDriverSettings Settings() const;
    // A few lines a register: identity, state, links, fiscal storage.
    static QString RegisterSummary(const TVirtualRegister &ARegister, const QList<TVirtualPort> &APorts,
                                   TVirtualRegisterStatus AStatus);
    // The greatest height it opens with: a 1366 x 768 screen with the taskbar.
    static constexpr int MaxFirstHeight = 680;

    void accept() override;

private:
    // The session log's folder and a button that opens it.
    QWidget *SessionLogGroup();
    void ShowRegister(int ARow);
    // The list's lines again, and the summary once a restart has ended.
    void RefreshRegisters();
    // The connected register's summary, read through the wizard's driver.
    void ReadSummary();
    void UpdateControls();
    // Restarts the register chosen in the list, as its power button would.
    void RestartRegister();

    TVirtualOrmel &FDriver;
    QStringList FRegisterIds;
    QComboBox *cbConnectionType;
    QSpinBox *edtComNumber;
    QComboBox *cbBaudRate;
    QSpinBox *edtTimeout;
    QLineEdit *edtAddress;
    QSpinBox *edtTCPPort;
    QListWidget *lvRegisters;
    QPushButton *btnRestart;
    QCheckBox *chkBenchWindow;
    QList<TVirtualRegisterStatus> FStatuses;
    QPlainTextEdit *memTape;
    // The connected register in one line a fact, for a support call.
    QPlainTextEdit *memSummary;
    QPushButton *btnCopySummary;
};

// Opens the dialog modally for ADriver; OK applies the settings to it and makes them the
// settings new driver objects start with.
void ShowVirtualPropertiesDialog(TVirtualOrmel &ADriver);

// Makes the dialog the window that the virtual register's ShowProperties opens.
void InstallVirtualPropertiesDialog();
