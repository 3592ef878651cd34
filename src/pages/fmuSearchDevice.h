#pragma once

#include "core/ParamPage.h"
#include "device/SearchStarter.h"
#include "device/USBUtils.h"

#include <QList>

#include <atomic>
#include <memory>

class ISearchDevice;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class TBusyIndicator;

// Searches every serial port for a register at once and lists the registers found; going on
// sets the shared driver to the one chosen.
class TfmSearchDevice : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmSearchDevice(QWidget *AParent = nullptr);
    // Waits for the search threads to end.
    ~TfmSearchDevice() override;

    void FormShow() override;
    void Next() override;
    void Prev() override;
    void Home() override;
    void CloseEvent() override;

    // The searches of the current run, one a port in port order; a run's searches are
    // started from a thread of their own and join this list as the view is updated.
    const QList<std::shared_ptr<ISearchDevice>> &SearchDevices() const { return FSearchDevices; }

signals:
    // Emitted on a search thread when a search has ended; delivered queued.
    void SearchFinished();

private:
    void Start();
    void Stop();
    // Drops the searches of the last run; waits until each one's thread has ended.
    void DropSearches();
    void UpdateView();
    // On a search thread: asks for one view update, however many searches end meanwhile.
    void QueueUpdateView();
    void lvDevicesSelectionChanged();
    // The status text with the busy picture beside it.
    void SetStatus(const QString &AText);

    TSerialPorts FPorts;
    QList<std::shared_ptr<ISearchDevice>> FSearchDevices;
    TSearchStarter FStarter;
    std::atomic<bool> FUpdateQueued{false};

    QLabel *lblStatus = nullptr;
    TBusyIndicator *gifProgress = nullptr;
    QListWidget *lvDevices = nullptr;
    QLabel *lblNext = nullptr;
    QLabel *lblBusyHint = nullptr;
    QPushButton *btnStop = nullptr;
    QPushButton *btnStart = nullptr;
    QTimer *Timer = nullptr;
};
