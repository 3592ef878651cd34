#include "emulatorui/VirtualBenchWindow.h"

#include "core/Dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QPointer<TfmVirtualBench> Instance;

// How often the rows are read again while the window is shown, real ms.
constexpr int RefreshMs = 200;
constexpr int Gap = 8;

QLabel *ValueLabel(QWidget *AParent, const QString &AName)
{
    auto *Label = new QLabel(AParent);
    Label->setObjectName(AName);
    Label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label->setWordWrap(true);
    return Label;
}
} // namespace

QString VirtualRegisterStatusText(TVirtualRegisterStatus AStatus)
{
    switch (AStatus) {
    case TVirtualRegisterStatus::Working:
        return QStringLiteral("работает");
    case TVirtualRegisterStatus::Restarting:
        return QStringLiteral("перезагружается...");
    case TVirtualRegisterStatus::SerialPending:
        return QStringLiteral("ждет перезагрузки: новый заводской номер");
    case TVirtualRegisterStatus::NetworkPending:
        return QStringLiteral("ждет перезагрузки: новые настройки сети");
    case TVirtualRegisterStatus::Off:
        return QStringLiteral("выключен");
    }
    return QString();
}

QString VirtualRegisterLinks(const TVirtualRegister &R, const QList<TVirtualPort> &APorts)
{
    QStringList Reach;
    for (const TVirtualPort &P : APorts)
        if (P.RegisterId == R.Id)
            Reach.append(QStringLiteral("COM%1, %2").arg(P.ComNumber).arg(R.Baudrate));
    if (!R.TcpAddress.isEmpty())
        Reach.append(QStringLiteral("TCP %1:%2").arg(R.TcpAddress).arg(R.TcpPort));
    if (Reach.isEmpty())
        Reach.append(QStringLiteral("не подключен"));
    return Reach.join(QStringLiteral("; "));
}

TfmVirtualBench::TfmVirtualBench(QWidget *AMainWindow, TBenchRows ARows) : QWidget(nullptr), FMainWindow(AMainWindow)
{
    setObjectName(QStringLiteral("fmVirtualBench"));
    setWindowTitle(QStringLiteral("Стенд виртуальных ККТ"));
    // The main window's end is the program's end.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Shown, it leaves the keyboard with the wizard.
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto *Rows = new QWidget;
    auto *RowsLayout = new QVBoxLayout(Rows);
    for (const QString &Id : VirtualBench().RegisterIds())
        AddRow(Rows, Id);
    RowsLayout->addStretch(1);
    auto *Scroll = new QScrollArea(this);
    Scroll->setObjectName(QStringLiteral("sbRegisters"));
    Scroll->setWidgetResizable(true);
    Scroll->setFrameShape(QFrame::NoFrame);
    // The rows' buttons take the focus; the area itself would be a stop without a visible focus.
    Scroll->setFocusPolicy(Qt::NoFocus);
    Scroll->setWidget(Rows);
    auto *Hint = new QLabel(QStringLiteral("Кнопки ККТ на стенде. Скрыть и показать это окно: %1")
                                .arg(ShortcutKey().toString(QKeySequence::NativeText)),
                            this);
    Hint->setObjectName(QStringLiteral("lblHint"));
    Hint->setWordWrap(true);
    auto *Main = new QVBoxLayout(this);
    Main->addWidget(Hint);
    Main->addWidget(Scroll, 1);

    // The shortcut works in every window of the program, also while a box blocks the main
    // window (the bench may be hidden just when the box asks for a restart).
    qApp->installEventFilter(this);

    // The rows held back come one a turn of the event loop.
    FNextRow = new QTimer(this);
    FNextRow->setSingleShot(true);
    connect(FNextRow, &QTimer::timeout, this, &TfmVirtualBench::ShowNextRow);

    FTimer = new QTimer(this);
    FTimer->setInterval(RefreshMs);
    ConnectHandler(FTimer, &QTimer::timeout, this, &TfmVirtualBench::Refresh);
    if (FMainWindow)
        FMainWindow->installEventFilter(this);
    // Every row without scrolling where the screen has the room.
    const int Wanted = Rows->sizeHint().height() + Hint->sizeHint().height() + 3 * Main->spacing() + 24;
    const QScreen *Screen = FMainWindow ? FMainWindow->screen() : nullptr;
    const int Room = Screen ? Screen->availableGeometry().height() - 40 : Wanted;
    resize(440, qMax(FMainWindow ? FMainWindow->height() : 480, qMin(Wanted, Room)));
    // Sized for every row above; the rows held back come one by one once the window is shown.
    if (ARows == TBenchRows::OnePerTurn)
        for (const TRow &Row : std::as_const(FRows))
            Row.gbRegister->hide();
    else
        FRowsShown = FRows.size();
    Refresh();
}

TfmVirtualBench::~TfmVirtualBench() = default;

QKeySequence TfmVirtualBench::ShortcutKey()
{
    return QKeySequence(Qt::CTRL | Qt::Key_B);
}

void TfmVirtualBench::AddRow(QWidget *AParent, const QString &AId)
{
    auto *Box = new QGroupBox(AId, AParent);
    Box->setObjectName(QStringLiteral("gbRegister_") + AId);
    auto *Grid = new QGridLayout(Box);
    TRow Row;
    Row.Id = AId;
    Row.gbRegister = Box;
    Row.lblModel = ValueLabel(Box, QStringLiteral("lblModel_") + AId);
    Row.lblSerial = ValueLabel(Box, QStringLiteral("lblSerial_") + AId);
    Row.lblLink = ValueLabel(Box, QStringLiteral("lblLink_") + AId);
    Row.lblState = ValueLabel(Box, QStringLiteral("lblState_") + AId);
    QFont Bold = Row.lblState->font();
    Bold.setBold(true);
    Row.lblState->setFont(Bold);
    Row.btnRestart = new QPushButton(QStringLiteral("Перезагрузить"), Box);
    Row.btnRestart->setObjectName(QStringLiteral("btnRestart_") + AId);
    Row.btnRestart->setAccessibleName(QStringLiteral("Перезагрузить ") + AId);
    Row.btnRestart->setAutoDefault(true);
    Row.btnPower = new QPushButton(Box);
    Row.btnPower->setObjectName(QStringLiteral("btnPower_") + AId);
    Row.btnPower->setAutoDefault(true);
    Row.memTape = new QPlainTextEdit(Box);
    Row.memTape->setObjectName(QStringLiteral("memTape_") + AId);
    Row.memTape->setReadOnly(true);
    Row.memTape->setLineWrapMode(QPlainTextEdit::NoWrap);
    Row.memTape->setFocusPolicy(Qt::ClickFocus);
    QFont Mono(QStringLiteral("Courier New"));
    Mono.setStyleHint(QFont::Monospace);
    Row.memTape->setFont(Mono);
    Row.memTape->setFixedHeight(QFontMetrics(Mono).lineSpacing() * 6 + 12);

    int Line = 0;
    const auto AddLine = [&](const QString &ACaption, QLabel *AValue) {
        auto *Caption = new QLabel(ACaption, Box);
        Caption->setBuddy(AValue);
        Grid->addWidget(Caption, Line, 0, Qt::AlignTop);
        Grid->addWidget(AValue, Line++, 1);
    };
    AddLine(QStringLiteral("Модель:"), Row.lblModel);
    AddLine(QStringLiteral("Заводской номер:"), Row.lblSerial);
    AddLine(QStringLiteral("Подключение:"), Row.lblLink);
    AddLine(QStringLiteral("Состояние:"), Row.lblState);
    auto *Buttons = new QHBoxLayout;
    Buttons->addWidget(Row.btnRestart);
    Buttons->addWidget(Row.btnPower);
    Buttons->addStretch(1);
    Grid->addLayout(Buttons, Line++, 0, 1, 2);
    Grid->addWidget(new QLabel(QStringLiteral("Чековая лента:"), Box), Line++, 0, 1, 2);
    Grid->addWidget(Row.memTape, Line++, 0, 1, 2);
    Grid->setColumnStretch(1, 1);
    static_cast<QVBoxLayout *>(AParent->layout())->addWidget(Box);

    ConnectHandler(Row.btnRestart, &QPushButton::clicked, this, [this, AId] { Restart(AId); });
    ConnectHandler(Row.btnPower, &QPushButton::clicked, this, [this, AId] { TogglePower(AId); });
    FRows.append(Row);
}

void TfmVirtualBench::UpdateRow(TRow &ARow)
{
    const TVirtualRegister R = VirtualBench().Register(ARow.Id);
    const TVirtualRegisterStatus Status = VirtualBench().RegisterStatus(ARow.Id);
    ARow.lblModel->setText(R.Description);
    QString Serial = R.Serial.isEmpty() ? QStringLiteral("не введен") : R.Serial;
    if (!R.PendingSerial.isEmpty())
        Serial += QStringLiteral(" (введен %1, в силе после перезагрузки)").arg(R.PendingSerial);
    ARow.lblSerial->setText(Serial);
    ARow.lblLink->setText(VirtualRegisterLinks(R, VirtualBench().Ports()));
    ARow.lblState->setText(VirtualRegisterStatusText(Status));
    const bool On = Status != TVirtualRegisterStatus::Off;
    ARow.btnRestart->setEnabled(On);
    ARow.btnPower->setText(On ? QStringLiteral("Выключить") : QStringLiteral("Включить"));
    ARow.btnPower->setAccessibleName(ARow.btnPower->text() + QLatin1Char(' ') + ARow.Id);
    const QString Tape = R.Tape.join(QLatin1Char('\n'));
    if (ARow.memTape->toPlainText() != Tape) {
        ARow.memTape->setPlainText(Tape);
        ARow.memTape->verticalScrollBar()->setValue(ARow.memTape->verticalScrollBar()->maximum());
    }
}

void TfmVirtualBench::Refresh()
{
    for (TRow &Row : FRows)
        UpdateRow(Row);
}

void TfmVirtualBench::Restart(const QString &AId)
{
    VirtualBench().RestartRegister(AId);
    Refresh();
}

void TfmVirtualBench::TogglePower(const QString &AId)
{
    VirtualBench().SetPowered(AId, VirtualBench().RegisterStatus(AId) == TVirtualRegisterStatus::Off);
    Refresh();
}

void TfmVirtualBench::SetShown(bool AShown)
{
    if (AShown == isVisible())
        return;
    if (!AShown) {
        hide();
        return;
    }
    if (FPlaced)
        setGeometry(FPlace);
    else
        PlaceBeside();
    // The keyboard stays where it was (some window systems activate a window shown).
    QWidget *Active = QApplication::activeWindow();
    show();
    raise();
    if (Active && Active != this)
        Active->activateWindow();
}

void TfmVirtualBench::Toggle()
{
    SetShown(!isVisible());
}

TBenchWindowPlace BenchWindowPlace(const QRect &AMain, const QSize &ABench, const QRect &AFree)
{
    TBenchWindowPlace Place{QPoint(AMain.right() + 1 + Gap, AMain.top()), AMain.topLeft()};
    if (!AFree.isValid() || Place.Bench.x() + ABench.width() <= AFree.right() + 1)
        return Place;
    if (AMain.left() - Gap - ABench.width() >= AFree.left())
        Place.Bench.setX(AMain.left() - Gap - ABench.width());
    else if (AMain.width() + Gap + ABench.width() <= AFree.width()) {
        const int Left = AFree.left() + (AFree.width() - AMain.width() - Gap - ABench.width()) / 2;
        Place.Main.setX(Left);
        Place.Bench.setX(Left + AMain.width() + Gap);
    } else
        Place.Bench.setX(AFree.right() + 1 - ABench.width());
    return Place;
}

void TfmVirtualBench::PlaceBeside()
{
    if (!FMainWindow)
        return;
    const QScreen *Screen = FMainWindow->screen();
    // The frame adds what the window system puts around the client area.
    const QSize Frame = FMainWindow->frameGeometry().size() - FMainWindow->size();
    const TBenchWindowPlace Place =
        BenchWindowPlace(FMainWindow->frameGeometry(), size() + Frame, Screen ? Screen->availableGeometry() : QRect());
    if (Place.Main != FMainWindow->frameGeometry().topLeft())
        FMainWindow->move(Place.Main);
    move(Place.Bench);
}

void TfmVirtualBench::showEvent(QShowEvent *AEvent)
{
    QWidget::showEvent(AEvent);
    if (!FPlaced) {
        PlaceBeside();
        FPlaced = true;
    }
    Refresh();
    FTimer->start();
    QueueNextRow();
}

void TfmVirtualBench::QueueNextRow()
{
    if (!FNextRow->isActive() && !AllRowsShown())
        FNextRow->start();
}

void TfmVirtualBench::ShowNextRow()
{
    if (AllRowsShown())
        return;
    FRows[FRowsShown++].gbRegister->show();
    QueueNextRow();
}

void TfmVirtualBench::hideEvent(QHideEvent *AEvent)
{
    QWidget::hideEvent(AEvent);
    if (!AEvent->spontaneous()) {
        FPlace = geometry();
        FTimer->stop();
    }
}

bool TfmVirtualBench::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AEvent->type() == QEvent::KeyPress) {
        const auto *Key = static_cast<QKeyEvent *>(AEvent);
        if (Key->keyCombination() == ShortcutKey()[0]) {
            if (!Key->isAutoRepeat())
                CallHandler([this] { Toggle(); });
            return true;
        }
    }
    // Closed with the main window.
    if (AObject == FMainWindow && AEvent->type() == QEvent::Hide && !AEvent->spontaneous())
        hide();
    return QWidget::eventFilter(AObject, AEvent);
}

TfmVirtualBench *OpenVirtualBenchWindow(QWidget *AMainWindow, TBenchRows ARows)
{
    delete Instance.data();
    auto *Bench = new TfmVirtualBench(AMainWindow, ARows);
    Instance = Bench;
    QObject::connect(AMainWindow, &QObject::destroyed, Bench, [Bench] { delete Bench; });
    Bench->SetShown(true);
    return Bench;
}

TfmVirtualBench *VirtualBenchWindow()
{
    return Instance.data();
}
