#include "emulatorui/VirtualPropertiesDialog.h"

#include "core/Dialogs.h"
#include "device/SessionLog.h"
#include "device/untDriver.h"
#include "device/untUtils2.h"
#include "emulator/VirtualRegister.h"
#include "emulatorui/VirtualBenchWindow.h"
#include "registration/FNLife.h"
#include "registration/RegisterSummary.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

TfmVirtualProperties::TfmVirtualProperties(TVirtualOrmel &ADriver, QWidget *AParent)
    : QDialog(AParent), FDriver(ADriver)
{
    setObjectName(QStringLiteral("fmVirtualProperties"));
    setWindowTitle(QStringLiteral("Настройки драйвера ККТ (виртуальный регистр)"));

    auto *Connection = new QGroupBox(QStringLiteral("Параметры связи"), this);
    auto *Form = new QFormLayout(Connection);
    cbConnectionType = new QComboBox(Connection);
    cbConnectionType->setObjectName(QStringLiteral("cbConnectionType"));
    cbConnectionType->addItem(QStringLiteral("COM-порт"), OrmelConnectionSerial);
    cbConnectionType->addItem(QStringLiteral("TCP"), OrmelConnectionTcp);
    edtComNumber = new QSpinBox(Connection);
    edtComNumber->setObjectName(QStringLiteral("edtComNumber"));
    edtComNumber->setRange(1, 255);
    edtComNumber->setPrefix(QStringLiteral("COM"));
    cbBaudRate = new QComboBox(Connection);
    cbBaudRate->setObjectName(QStringLiteral("cbBaudRate"));
    for (int Code = 0; Code <= 9; ++Code)
        cbBaudRate->addItem(QString::number(TOrmelBaudrate::CodeToBaudrate(Code)), Code);
    edtTimeout = new QSpinBox(Connection);
    edtTimeout->setObjectName(QStringLiteral("edtTimeout"));
    edtTimeout->setRange(1, 600000);
    edtTimeout->setSuffix(QStringLiteral(" мс"));
    edtAddress = new QLineEdit(Connection);
    edtAddress->setObjectName(QStringLiteral("edtAddress"));
    edtTCPPort = new QSpinBox(Connection);
    edtTCPPort->setObjectName(QStringLiteral("edtTCPPort"));
    edtTCPPort->setRange(0, 65535);
    Form->addRow(QStringLiteral("Тип подключения:"), cbConnectionType);
    Form->addRow(QStringLiteral("Порт:"), edtComNumber);
    Form->addRow(QStringLiteral("Скорость:"), cbBaudRate);
    Form->addRow(QStringLiteral("Таймаут:"), edtTimeout);
    Form->addRow(QStringLiteral("Адрес:"), edtAddress);
    Form->addRow(QStringLiteral("TCP порт:"), edtTCPPort);

    auto *Bench = new QGroupBox(QStringLiteral("Стенд"), this);
    auto *BenchLayout = new QVBoxLayout(Bench);
    lvRegisters = new QListWidget(Bench);
    lvRegisters->setObjectName(QStringLiteral("lvRegisters"));
    lvRegisters->setWordWrap(true);
    memTape = new QPlainTextEdit(Bench);
    memTape->setObjectName(QStringLiteral("memTape"));
    memTape->setReadOnly(true);
    memTape->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont Mono(QStringLiteral("Courier New"));
    Mono.setStyleHint(QFont::Monospace);
    memTape->setFont(Mono);
    btnRestart = new QPushButton(QStringLiteral("Перезагрузить ККТ"), Bench);
    btnRestart->setObjectName(QStringLiteral("btnRestart"));
    btnRestart->setEnabled(false);
    ConnectHandler(btnRestart, &QPushButton::clicked, this, &TfmVirtualProperties::RestartRegister);
    auto *RegistersHeader = new QHBoxLayout;
    RegistersHeader->addWidget(new QLabel(QStringLiteral("Регистры:"), Bench), 1);
    RegistersHeader->addWidget(btnRestart);
    BenchLayout->addLayout(RegistersHeader);
    BenchLayout->addWidget(lvRegisters);
    chkBenchWindow = new QCheckBox(QStringLiteral("Окно стенда рядом с мастером (%1)")
                                       .arg(TfmVirtualBench::ShortcutKey().toString(QKeySequence::NativeText)),
                                   Bench);
    chkBenchWindow->setObjectName(QStringLiteral("chkBenchWindow"));
    chkBenchWindow->setVisible(VirtualBenchWindow() != nullptr);
    chkBenchWindow->setChecked(VirtualBenchWindow() && VirtualBenchWindow()->isVisible());
    ConnectHandler(chkBenchWindow, &QCheckBox::toggled, this, [](bool AShown) {
        if (TfmVirtualBench *Window = VirtualBenchWindow())
            Window->SetShown(AShown);
    });
    BenchLayout->addWidget(chkBenchWindow);
    BenchLayout->addWidget(new QLabel(QStringLiteral("Чековая лента:"), Bench));
    BenchLayout->addWidget(memTape, 1);

    auto *Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    ConnectHandler(Buttons, &QDialogButtonBox::accepted, this, &TfmVirtualProperties::accept);
    ConnectHandler(Buttons, &QDialogButtonBox::rejected, this, &TfmVirtualProperties::reject);

    auto *Summary = new QGroupBox(QStringLiteral("Сводка по ККТ"), this);
    auto *SummaryLayout = new QVBoxLayout(Summary);
    memSummary = new QPlainTextEdit(Summary);
    memSummary->setObjectName(QStringLiteral("memSummary"));
    memSummary->setReadOnly(true);
    memSummary->setLineWrapMode(QPlainTextEdit::NoWrap);
    btnCopySummary = new QPushButton(QStringLiteral("Копировать"), Summary);
    btnCopySummary->setObjectName(QStringLiteral("btnCopySummary"));
    ConnectHandler(btnCopySummary, &QPushButton::clicked, this,
                   [this] { QGuiApplication::clipboard()->setText(memSummary->toPlainText()); });
    SummaryLayout->addWidget(memSummary, 1);
    SummaryLayout->addWidget(btnCopySummary, 0, Qt::AlignRight);

    // Eleven lines without scrolling.
    memSummary->setMinimumHeight(QFontMetrics(memSummary->font()).lineSpacing() * 11 + 8);
    memTape->setMinimumHeight(QFontMetrics(Mono).lineSpacing() * 6);

    auto *Top = new QHBoxLayout;
    Top->addWidget(Connection);
    Top->addWidget(Bench, 1);
    auto *Main = new QVBoxLayout(this);
    Main->addLayout(Top, 1);
    QWidget *LogGroup = SessionLogGroup();
    Main->addWidget(LogGroup);
    Main->addWidget(Summary);
    Main->addWidget(Buttons);
    // A 1366 x 768 screen with the taskbar.
    resize(900, qMin(MaxFirstHeight, qMax(560, sizeHint().height())));

    // Tab follows the screen: the connection, the bench from the top, the log, the summary, OK.
    QList<QWidget *> Order = {cbConnectionType, edtComNumber, cbBaudRate,  edtTimeout,     edtAddress,
                              edtTCPPort,       btnRestart,   lvRegisters, chkBenchWindow, memTape};
    Order += LogGroup->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    Order +=
        {memSummary, btnCopySummary, Buttons->button(QDialogButtonBox::Ok), Buttons->button(QDialogButtonBox::Cancel)};
    Order.removeIf([](QWidget *W) { return W->focusPolicy() == Qt::NoFocus; });
    for (int I = 1; I < Order.size(); ++I)
        setTabOrder(Order[I - 1], Order[I]);

    const TVirtualDriverSettings S = FDriver.CurrentSettings();
    cbConnectionType->setCurrentIndex(S.ConnectionType == OrmelConnectionTcp ? 1 : 0);
    edtComNumber->setValue(S.ComNumber);
    cbBaudRate->setCurrentIndex(qBound(0, S.BaudRate, 9));
    edtTimeout->setValue(S.Timeout);
    edtAddress->setText(S.ComputerName);
    edtTCPPort->setValue(S.TCPPort);
    ConnectHandler(cbConnectionType, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    UpdateControls();

    FRegisterIds = VirtualBench().RegisterIds();
    for (int I = 0; I < FRegisterIds.size(); ++I)
        lvRegisters->addItem(QString());
    RefreshRegisters();
    ConnectHandler(lvRegisters, &QListWidget::currentRowChanged, this, [this](int ARow) { ShowRegister(ARow); });
    if (!FRegisterIds.isEmpty())
        lvRegisters->setCurrentRow(0);

    // Read through the wizard's driver (the object this dialog was opened for, or the one that
    // wraps it): what the register itself reports.
    ReadSummary();
    // The states change by themselves (a restart ends); the list follows them.
    auto *Timer = new QTimer(this);
    Timer->setInterval(200);
    ConnectHandler(Timer, &QTimer::timeout, this, &TfmVirtualProperties::RefreshRegisters);
    Timer->start();
}

void TfmVirtualProperties::ReadSummary()
{
    if (!Driver)
        return;
    QStringList Lines = ReadRegisterSummary();
    Driver->Disconnect();
    // A number entered and not yet in force reads as none: the bench knows it waits.
    const QList<TVirtualLogEntry> Entries = VirtualBench().LogEntries();
    for (auto It = Entries.crbegin(); It != Entries.crend(); ++It)
        if (!It->RegisterId.isEmpty()) {
            const QString Pending = VirtualBench().Register(It->RegisterId).PendingSerial;
            for (QString &Line : Lines)
                if (!Pending.isEmpty() && Line.startsWith(QStringLiteral("Заводской номер: ")))
                    Line += QStringLiteral(" (введен %1, ждет перезагрузки ККТ)").arg(Pending);
            break;
        }
    memSummary->setPlainText(Lines.join(u'\n'));
}

void TfmVirtualProperties::RefreshRegisters()
{
    const QList<TVirtualPort> Ports = VirtualBench().Ports();
    bool Settled = false;
    for (int I = 0; I < FRegisterIds.size(); ++I) {
        const TVirtualRegisterStatus Status = VirtualBench().RegisterStatus(FRegisterIds[I]);
        const QString Text = RegisterSummary(VirtualBench().Register(FRegisterIds[I]), Ports, Status);
        if (lvRegisters->item(I)->text() != Text)
            lvRegisters->item(I)->setText(Text);
        if (I < FStatuses.size() && FStatuses[I] == TVirtualRegisterStatus::Restarting
            && Status != TVirtualRegisterStatus::Restarting)
            Settled = true;
        if (I < FStatuses.size())
            FStatuses[I] = Status;
        else
            FStatuses.append(Status);
    }
    // What the register reports after its restart (the serial number now in force).
    if (Settled)
        ReadSummary();
    if (chkBenchWindow->isVisible() && VirtualBenchWindow())
        chkBenchWindow->setChecked(VirtualBenchWindow()->isVisible());
}

QString TfmVirtualProperties::RegisterSummary(const TVirtualRegister &R, const QList<TVirtualPort> &APorts,
                                              TVirtualRegisterStatus AStatus)
{
    QString First = R.Id + QStringLiteral(": ") + R.Description + QStringLiteral(", ЗН ")
                    + (R.Serial.isEmpty() ? QStringLiteral("не введен") : R.Serial);
    if (!R.PendingSerial.isEmpty())
        First += QStringLiteral(", после перезагрузки ЗН ") + R.PendingSerial;
    return First + QLatin1Char('\n') + QStringLiteral("Состояние: ") + VirtualRegisterStatusText(AStatus)
           + QLatin1Char('\n') + VirtualRegisterLinks(R, APorts) + QLatin1Char('\n')
           + QStringLiteral("ФН %1: %2, документов: %3, не отправлено в ОФД: %4")
                 .arg(R.FN.Serial, FNStateText(R.FN.State))
                 .arg(R.FN.LastDocument)
                 .arg(R.FN.Unsent);
}

QWidget *TfmVirtualProperties::SessionLogGroup()
{
    auto *Group = new QGroupBox(QStringLiteral("Журнал сеанса"), this);
    auto *Layout = new QGridLayout(Group);
    auto *Folder = new QLineEdit(Group);
    Folder->setObjectName(QStringLiteral("edtLogFolder"));
    Folder->setReadOnly(true);
    auto *Open = new QPushButton(QStringLiteral("Открыть папку"), Group);
    Open->setObjectName(QStringLiteral("btnOpenLogFolder"));
    Open->setAutoDefault(false);
    const QString Path = SessionLogFolder();
    Folder->setText(Path.isEmpty() ? QStringLiteral("журнал не ведется") : QDir::toNativeSeparators(Path));
    Open->setEnabled(!Path.isEmpty());
    ConnectHandler(Open, &QPushButton::clicked, this, [Path] {
        // What the wizard did up to now is in the files when the folder opens.
        FlushSessionLog();
        QDir().mkpath(Path);
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(Path)))
            ShowErrorBox(QStringLiteral("Не удается открыть папку журнала ") + QDir::toNativeSeparators(Path));
    });
    Layout->addWidget(new QLabel(QStringLiteral("Папка:"), Group), 0, 0);
    Layout->addWidget(Folder, 0, 1);
    Layout->addWidget(Open, 0, 2);
    if (!SessionLogError().isEmpty()) {
        auto *Error = new QLabel(SessionLogError(), Group);
        Error->setObjectName(QStringLiteral("lblLogError"));
        Error->setWordWrap(true);
        Layout->addWidget(Error, 1, 1, 1, 2);
    }
    return Group;
}

void TfmVirtualProperties::ShowRegister(int ARow)
{
    const bool Chosen = ARow >= 0 && ARow < FRegisterIds.size();
    btnRestart->setEnabled(Chosen);
    btnRestart->setText(Chosen ? QStringLiteral("Перезагрузить ") + FRegisterIds[ARow]
                               : QStringLiteral("Перезагрузить ККТ"));
    if (!Chosen) {
        memTape->clear();
        return;
    }
    memTape->setPlainText(VirtualBench().Tape(FRegisterIds[ARow]).join(QLatin1Char('\n')));
}

void TfmVirtualProperties::RestartRegister()
{
    const int Row = lvRegisters->currentRow();
    if (Row < 0 || Row >= FRegisterIds.size())
        return;
    VirtualBench().RestartRegister(FRegisterIds[Row]);
    RefreshRegisters();
}

void TfmVirtualProperties::UpdateControls()
{
    const bool Tcp = cbConnectionType->currentIndex() == 1;
    edtComNumber->setEnabled(!Tcp);
    cbBaudRate->setEnabled(!Tcp);
    edtAddress->setEnabled(Tcp);
    edtTCPPort->setEnabled(Tcp);
}

TVirtualDriverSettings TfmVirtualProperties::Settings() const
{
    TVirtualDriverSettings S = FDriver.CurrentSettings();
    S.ConnectionType = cbConnectionType->currentData().toInt();
    S.ComNumber = edtComNumber->value();
    S.BaudRate = cbBaudRate->currentData().toInt();
    S.Timeout = edtTimeout->value();
    S.ComputerName = edtAddress->text().trimmed();
    S.TCPPort = edtTCPPort->value();
    return S;
}

void TfmVirtualProperties::accept()
{
    const TVirtualDriverSettings S = Settings();
    FDriver.ApplySettings(S);
    TVirtualDriverSettings Saved = VirtualBench().DriverSettings();
    Saved.ConnectionType = S.ConnectionType;
    Saved.ComNumber = S.ComNumber;
    Saved.BaudRate = S.BaudRate;
    Saved.Timeout = S.Timeout;
    Saved.ComputerName = S.ComputerName;
    Saved.TCPPort = S.TCPPort;
    VirtualBench().SetDriverSettings(Saved);
    QDialog::accept();
}

void ShowVirtualPropertiesDialog(TVirtualOrmel &ADriver)
{
    // Modal to the main window only: the bench window stays usable beside it.
    TfmVirtualProperties Dialog(ADriver, DialogOwner());
    if (DialogOwner())
        Dialog.setWindowModality(Qt::WindowModal);
    Dialog.exec();
}

void InstallVirtualPropertiesDialog()
{
    SetVirtualPropertiesView(&ShowVirtualPropertiesDialog);
}
