#include "pages/fmuSearchDevice.h"

#include "controller/untController.h"
#include "core/Dialogs.h"
#include "device/OrmelSearchDevice.h"
#include "device/untDriver.h"
#include "pages/BusyIndicator.h"
#include "pages/StopFeedback.h"
#include "pages/fmuSelectWorkType.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {
constexpr int PortRole = Qt::UserRole;
constexpr int SearchTimeout = 300;
} // namespace

TfmSearchDevice::TfmSearchDevice(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmSearchDevice"));
    setWindowTitle(QStringLiteral("Поиск устройств"));
    lblStatus = new QLabel(QStringLiteral("Поиск устройств..."), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setGeometry(20, 12, 200, 20);

    gifProgress = new TBusyIndicator(this);
    gifProgress->setObjectName(QStringLiteral("gifProgress"));
    SetStatus(lblStatus->text());

    lvDevices = new QListWidget(this);
    lvDevices->setObjectName(QStringLiteral("lvDevices"));
    lvDevices->setGeometry(20, 40, DesignedWidth - 40, 220);
    lvDevices->setSelectionMode(QAbstractItemView::SingleSelection);
    lvDevices->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvDevices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvDevices->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lvDevices->setWordWrap(false);
    lvDevices->setTextElideMode(Qt::ElideRight);
    // The chosen register stays marked while the focus is elsewhere.
    QPalette ListPalette = lvDevices->palette();
    ListPalette.setColor(QPalette::Inactive, QPalette::Highlight,
                         ListPalette.color(QPalette::Active, QPalette::Highlight));
    ListPalette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         ListPalette.color(QPalette::Active, QPalette::HighlightedText));
    lvDevices->setPalette(ListPalette);

    lblNext = new QLabel(QStringLiteral("Выберите устройство и нажмите \"Далее...\""), this);
    lblNext->setObjectName(QStringLiteral("lblNext"));
    lblNext->setGeometry(20, 268, 400, 20);
    // Shown while a port another program holds is listed, as the TCP page says it.
    lblBusyHint = new QLabel(QStringLiteral("Закройте программу, которая работает с ККТ, и повторите поиск"), this);
    lblBusyHint->setObjectName(QStringLiteral("lblBusyHint"));
    lblBusyHint->setWordWrap(true);
    lblBusyHint->setGeometry(20, 292, DesignedWidth - 20 - 2 * 140 - 10 - 30, 40);
    lblBusyHint->setVisible(false);

    btnStop = new QPushButton(QStringLiteral("Остановить поиск"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setAutoDefault(false);
    btnStop->setGeometry(DesignedWidth - 20 - 2 * 140 - 10, 300, 140, 30);
    btnStart = new QPushButton(QStringLiteral("Повторить поиск"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStart->setAutoDefault(false);
    btnStart->setGeometry(DesignedWidth - 20 - 140, 300, 140, 30);

    ConnectHandler(lvDevices, &QListWidget::itemSelectionChanged, this, &TfmSearchDevice::lvDevicesSelectionChanged);
    ConnectHandler(lvDevices, &QListWidget::itemClicked, this, &TfmSearchDevice::lvDevicesSelectionChanged);
    ConnectHandler(lvDevices, &QListWidget::itemDoubleClicked, this, [] { Controller().Next(); });
    ConnectHandler(btnStart, &QPushButton::clicked, this, [this] {
        Stop();
        Start();
    });
    ConnectHandler(btnStop, &QPushButton::clicked, this, &TfmSearchDevice::Stop);

    // A register is listed as soon as its search has found it, not only at the next poll.
    ConnectHandler(this, &TfmSearchDevice::SearchFinished, this, &TfmSearchDevice::UpdateView, Qt::QueuedConnection);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(100);
    ConnectHandler(Timer, &QTimer::timeout, this, &TfmSearchDevice::UpdateView);
    Timer->start();
}

TfmSearchDevice::~TfmSearchDevice()
{
    // Each search object waits for its thread as it goes; after Stop that is the end of the
    // current attempt.
    Stop();
    DropSearches();
}

void TfmSearchDevice::FormShow()
{
    Controller().EnableNext(false);
    Start();
}

void TfmSearchDevice::Next()
{
    Stop();
    Controller().NextPageClass = &TfmSelectWorkType::staticMetaObject;
    Driver->Disconnect();

    const QList<QListWidgetItem *> Selected = lvDevices->selectedItems();
    if (Selected.isEmpty())
        return;
    const int Port = Selected.first()->data(PortRole).toInt();
    for (const std::shared_ptr<ISearchDevice> &Device : std::as_const(FSearchDevices)) {
        const TSearchParamsRec Params = Device->GetParams();
        if (Params.PortNumber != Port)
            continue;
        Controller().KKTName = Device->GetName();
        Controller().KKTSN = Device->GetSerial();
        SetSerialConnection(*Driver, Port, Params.Baudrate);
        return;
    }
}

void TfmSearchDevice::Prev()
{
    Stop();
    Controller().EnableNext(true);
}

void TfmSearchDevice::Home()
{
    Controller().EnableNext(true);
    Stop();
}

void TfmSearchDevice::CloseEvent()
{
    Stop();
}

void TfmSearchDevice::Start()
{
    gifProgress->SetActive(true);
    btnStart->setEnabled(false);
    btnStop->setEnabled(true);
    lvDevices->clear();
    lblBusyHint->setVisible(false);

    FPorts.clear();
    DropSearches();
    FPorts.LoadPorts(true, true);
    QList<int> Ports;
    for (const TSerialPortRec &Port : std::as_const(FPorts))
        Ports.append(Port.ComNumber);
    TSearchParamsRec Params;
    Params.Baudrate = 0;
    Params.Timeout = SearchTimeout;
    FStarter.Start(Ports, Params, [this] { QueueUpdateView(); });
    Timer->start();
}

void TfmSearchDevice::Stop()
{
    FStarter.Stop();
    for (const std::shared_ptr<ISearchDevice> &Device : std::as_const(FSearchDevices))
        Device->Stop();
}

void TfmSearchDevice::DropSearches()
{
    // Quick when every search has ended; otherwise at most the current attempt after Stop,
    // up to a second, which the page says it is waiting for.
    QList<std::shared_ptr<ISearchDevice>> Dropped = std::exchange(FSearchDevices, {});
    TStopFeedback::Wait(
        this, [this] { SetStatus(QStringLiteral("Остановка поиска...")); },
        [this, &Dropped] {
            FStarter.Wait();
            Dropped.append(FStarter.Take());
            Dropped.clear();
        });
    // A failure of the dropped run is no news any more.
    FStarter.TakeError();
}

void TfmSearchDevice::QueueUpdateView()
{
    if (!FUpdateQueued.exchange(true))
        emit SearchFinished();
}

void TfmSearchDevice::UpdateView()
{
    FUpdateQueued = false;
    const bool AllStarted = FStarter.Done();
    FSearchDevices.append(FStarter.Take());
    bool AllFinished = AllStarted;
    for (const std::shared_ptr<ISearchDevice> &Device : std::as_const(FSearchDevices))
        if (!Device->GetState().Finished) {
            AllFinished = false;
            break;
        }
    if (AllFinished) {
        gifProgress->SetActive(false);
        SetStatus(QStringLiteral("Поиск завершен"));
        btnStart->setEnabled(true);
        btnStop->setEnabled(false);
    } else {
        SetStatus(QStringLiteral("Поиск устройств.."));
        btnStart->setEnabled(false);
    }

    for (const std::shared_ptr<ISearchDevice> &Device : std::as_const(FSearchDevices)) {
        const TSearchState State = Device->GetState();
        if (!State.Finished || !(State.Succeded || State.Busy) || State.Added)
            continue;
        const int Port = Device->GetParams().PortNumber;
        auto *Item = new QListWidgetItem(State.Text);
        Item->setData(PortRole, Port);
        if (State.Succeded) {
            lvDevices->addItem(Item);
            lvDevices->setCurrentItem(Item);
        } else {
            // A port another program holds is shown so that the user knows where the register
            // may be, but there is nothing to choose on it; the held ones in port order.
            Item->setFlags(Qt::NoItemFlags);
            int Row = lvDevices->count();
            for (int I = 0; I < lvDevices->count(); ++I)
                if (lvDevices->item(I)->flags() == Qt::NoItemFlags
                    && lvDevices->item(I)->data(PortRole).toInt() > Port) {
                    Row = I;
                    break;
                }
            lvDevices->insertItem(Row, Item);
            lblBusyHint->setVisible(true);
        }
        Device->Added();
    }
    // A search object that could not be made (no driver): the searches started before it go
    // on, and the message is shown once.
    if (std::exception_ptr Error = FStarter.TakeError())
        std::rethrow_exception(Error);
}

void TfmSearchDevice::SetStatus(const QString &AText)
{
    lblStatus->setText(AText);
    // The busy picture beside the text, whatever its length.
    lblStatus->resize(lblStatus->fontMetrics().horizontalAdvance(AText) + 4, lblStatus->height());
    gifProgress->move(lblStatus->geometry().right() + 8,
                      lblStatus->y() + (lblStatus->height() - gifProgress->height()) / 2);
}

void TfmSearchDevice::lvDevicesSelectionChanged()
{
    // A search that ends after the page was left must not touch another page's buttons.
    if (isVisible())
        Controller().EnableNext(!lvDevices->selectedItems().isEmpty());
}
