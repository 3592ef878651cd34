// The device search page: every port searched at once, the registers found listed, and the
// shared driver set to the one the user goes on with.

#include "support/BenchData.h"
#include "support/PageTest.h"

#include "controller/untController.h"
#include "core/Dialogs.h"
#include "device/SearchDeviceIntf.h"
#include "device/untDriver.h"
#include "device/untUtils2.h"
#include "emulator/VirtualBench.h"
#include "emulator/VirtualRegister.h"
#include "pages/BusyIndicator.h"
#include "pages/fmuConnectDevice.h"
#include "pages/fmuSearchDevice.h"
#include "pages/fmuSelectPortType.h"
#include "pages/fmuSelectWorkType.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

class SearchPageTest : public TPageTest
{
protected:
    void SetUp() override
    {
        TPageTest::SetUp();
        VirtualBench().Clear();
    }

    static void AddRegister(const QString &AId, const QString &AModel, int ACom, int ABaudrate, const QString &ASerial)
    {
        TVirtualRegister R = MakeVirtualRegister(AId, AModel);
        R.Baudrate = ABaudrate;
        R.Serial = ASerial;
        VirtualBench().AddRegister(R);
        VirtualBench().AddPort(ACom, AId);
    }
    // From the first page over "COM-порт" to the search page, which starts its search;
    // without its poll, the page learns of the searches' ends only from the searches.
    void OpenSearch(bool AWithoutPoll = false)
    {
        OpenWindow();
        if (AWithoutPoll)
            Page<TfmSearchDevice>()->findChild<QTimer *>(QStringLiteral("Timer"))->setInterval(3600 * 1000);
        ClickNext();
        ASSERT_TRUE(IsShown(*Window, &TfmSelectPortType::staticMetaObject));
        Control<QListWidget>("listBox")->setCurrentRow(0);
        ClickNext();
        ASSERT_TRUE(IsShown(*Window, &TfmSearchDevice::staticMetaObject));
        SearchPage = Page<TfmSearchDevice>();
    }
    template <class T> T *Find(const char *AName) { return Control<T>(SearchPage, AName); }
    QString Status() { return Find<QLabel>("lblStatus")->text(); }
    QListWidget *List() { return Find<QListWidget>("lvDevices"); }
    QStringList Items()
    {
        QStringList Result;
        for (int I = 0; I < List()->count(); ++I)
            Result.append(List()->item(I)->text());
        return Result;
    }
    bool Idle() { return Status() == QStringLiteral("Поиск завершен"); }
    // The search of APorts ports started last has ended and the page has seen it (until its
    // first update after a start the status may still say "Поиск завершен" from before).
    bool Ended(int APorts) { return SearchPage->SearchDevices().size() == APorts && AllFinished() && Idle(); }
    bool AllFinished()
    {
        for (const auto &Device : SearchPage->SearchDevices())
            if (!Device->GetState().Finished)
                return false;
        return true;
    }
    QStringList StateTexts()
    {
        QStringList Result;
        for (const auto &Device : SearchPage->SearchDevices())
            Result.append(Device->GetState().Text);
        return Result;
    }
    void ExpectIdle()
    {
        EXPECT_EQ(Status(), QStringLiteral("Поиск завершен"));
        EXPECT_TRUE(Find<QPushButton>("btnStart")->isEnabled());
        EXPECT_FALSE(Find<QPushButton>("btnStop")->isEnabled());
        EXPECT_FALSE(Find<TBusyIndicator>("gifProgress")->isVisible());
    }
    QRect ItemRect(int ARow) { return List()->visualItemRect(List()->item(ARow)); }

    TfmSearchDevice *SearchPage = nullptr;
};

TEST_F(SearchPageTest, RegistersOnTwoPortsListedAndTheLaterOneTakenByTheDriver)
{
    // COM4 answers only at 9600, the eighth rate tried: it is found well after COM1 (350 ms
    // here, so that a busy machine still sees the two one after the other).
    VirtualBench().SetTimeScale(0.05);
    AddRegister(QStringLiteral("kkt1"), VirtualModelWithOFD, 1, 115200, QStringLiteral("0000000111"));
    VirtualBench().AddPort(2);
    AddRegister(QStringLiteral("kkt2"), VirtualModelAltLayout, 4, 9600, QStringLiteral("0000000444"));
    OpenSearch();
    EXPECT_FALSE(NextButton(*Window)->isEnabled());
    EXPECT_TRUE(Find<TBusyIndicator>("gifProgress")->Active());
    EXPECT_FALSE(Find<QPushButton>("btnStart")->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return List()->count() == 1; }));
    EXPECT_EQ(Status(), QStringLiteral("Поиск устройств.."));
    ASSERT_TRUE(WaitFor([&] { return Idle(); }));
    ExpectIdle();

    EXPECT_EQ(Items(), QStringList({QStringLiteral("Касса-100Ф, COM1, 115200, ЗН: 0000000111"),
                                    QStringLiteral("Касса-20К, COM4, 9600, ЗН: 0000000444")}));
    EXPECT_EQ(List()->currentRow(), 1);
    EXPECT_TRUE(List()->item(1)->isSelected());
    EXPECT_TRUE(NextButton(*Window)->isEnabled());
    EXPECT_EQ(StateTexts()[1], QStringLiteral("Не найдено"));
    EXPECT_FALSE(SaveShot(*Window, QStringLiteral("TfmSearchDevice")).isEmpty());

    VirtualBench().SetTimeScale(0.001);
    ClickNext();
    ASSERT_TRUE(IsShown(*Window, &TfmSelectWorkType::staticMetaObject)) << Dialogs.Errors().join(' ').toStdString();
    EXPECT_EQ(Driver->ConnectionType(), 0);
    EXPECT_EQ(Driver->ProtocolType(), 0);
    EXPECT_EQ(Driver->ComNumber(), 4);
    EXPECT_EQ(Driver->BaudRate(), TOrmelBaudrate::BaudrateToCode(9600));
    EXPECT_EQ(Driver->Timeout(), 1000);
    EXPECT_EQ(Controller().KKTName, QStringLiteral("Касса-20К"));
    EXPECT_EQ(Controller().KKTSN, QStringLiteral("0000000444"));
    // The work-type page reached the register through those settings.
    EXPECT_FALSE(VirtualBench().Log(QStringLiteral("kkt2")).isEmpty());

    // Back on the page: a fresh search with the list emptied first; the user picks COM1.
    ClickPrev();
    ASSERT_TRUE(IsShown(*Window, &TfmSearchDevice::staticMetaObject));
    EXPECT_EQ(List()->count(), 0);
    EXPECT_FALSE(NextButton(*Window)->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return Idle() && List()->count() == 2; }));
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, ItemRect(0).center());
    EXPECT_EQ(List()->currentRow(), 0);
    EXPECT_TRUE(NextButton(*Window)->isEnabled());
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, ItemRect(0).center());
    ASSERT_TRUE(IsShown(*Window, &TfmSelectWorkType::staticMetaObject));
    EXPECT_EQ(Driver->ComNumber(), 1);
    EXPECT_EQ(Driver->BaudRate(), TOrmelBaudrate::BaudrateToCode(115200));
    EXPECT_EQ(Controller().KKTName, QStringLiteral("Касса-100Ф"));
}

TEST_F(SearchPageTest, AFoundRegisterIsListedWithoutWaitingForThePoll)
{
    AddRegister(QStringLiteral("kkt1"), VirtualModelWithOFD, 1, 115200, QStringLiteral("0000000111"));
    VirtualBench().AddPort(2);
    OpenSearch(true);
    ASSERT_TRUE(WaitFor([&] { return List()->count() == 1; }));
    EXPECT_EQ(Items(), QStringList({QStringLiteral("Касса-100Ф, COM1, 115200, ЗН: 0000000111")}));
    EXPECT_TRUE(List()->item(0)->isSelected());
    EXPECT_TRUE(NextButton(*Window)->isEnabled());
    // The last search to end turns the page idle the same way.
    ASSERT_TRUE(WaitFor([&] { return Idle(); }));
    ExpectIdle();
}

// Records, at each paint of a label, whether the busy picture stands over its text.
class TBesideText : public QObject
{
public:
    TBesideText(QLabel *ALabel, QWidget *APicture) : FLabel(ALabel), FPicture(APicture)
    {
        ALabel->installEventFilter(this);
    }
    bool eventFilter(QObject *AObject, QEvent *AEvent) override
    {
        if (AObject == FLabel && AEvent->type() == QEvent::Paint) {
            Texts.append(FLabel->text());
            const int TextEnd = FLabel->x() + FLabel->fontMetrics().horizontalAdvance(FLabel->text());
            if (FPicture->isVisible() && FPicture->x() < TextEnd)
                Over.append(FLabel->text());
        }
        return false;
    }
    QStringList Texts;
    QStringList Over;

private:
    QLabel *FLabel;
    QWidget *FPicture;
};

TEST_F(SearchPageTest, ComingBackWhileAPortIsBusyShowsThatThePageIsStopping)
{
    VirtualBench().AddPort(1);
    OpenSearch();
    ASSERT_TRUE(WaitFor([&] { return Ended(1); }));
    auto BackAndAgain = [&] {
        ClickPrev();
        ASSERT_TRUE(IsShown(*Window, &TfmSelectPortType::staticMetaObject));
        ClickNext();
        ASSERT_TRUE(IsShown(*Window, &TfmSearchDevice::staticMetaObject));
    };
    // Every search has ended: coming back waits for nothing and shows nothing of it.
    {
        TPaintLog Paints(Find<QLabel>("lblStatus"));
        BackAndAgain();
        QCoreApplication::processEvents();
        EXPECT_FALSE(Paints.Showed(QStringLiteral("Остановка поиска..."), Qt::WaitCursor));
    }
    ASSERT_TRUE(WaitFor([&] { return Ended(1); }));

    // An attempt on a port without an answer lasts two seconds at this scale: the new search
    // starts only after the current attempt of the stopped one, and the page says so.
    VirtualBench().SetTimeScale(2);
    Click(Find<QPushButton>("btnStart"));
    ASSERT_TRUE(WaitFor([&] { return StateTexts() == QStringList{QStringLiteral("Поиск: 115200")}; }));
    TPaintLog Paints(Find<QLabel>("lblStatus"));
    TPaintLog Caption(FindControl<QLabel>(*Window, "lblCaption"));
    TPaintLog PortTypes(Control<QListWidget>(Page<TfmSelectPortType>(), "listBox"));
    TBesideText Beside(Find<QLabel>("lblStatus"), Find<QWidget>("gifProgress"));
    BackAndAgain();
    EXPECT_TRUE(Paints.Showed(QStringLiteral("Остановка поиска..."), Qt::WaitCursor));
    // The busy picture stood beside each text painted, not on it.
    EXPECT_TRUE(Beside.Texts.contains(QStringLiteral("Остановка поиска...")));
    EXPECT_TRUE(Beside.Over.isEmpty()) << Beside.Over.join(u'|').toStdString();
    // What is painted then is the search page alone, under its own caption.
    EXPECT_TRUE(Caption.Showed(QStringLiteral("Поиск устройств"), Qt::WaitCursor));
    EXPECT_FALSE(PortTypes.Showed(QString(), Qt::WaitCursor));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return StateTexts() == QStringList{QStringLiteral("Поиск: 115200")}; }));
    EXPECT_EQ(Status(), QStringLiteral("Поиск устройств.."));
}

TEST_F(SearchPageTest, ManyPortsAreSearchedAndListedInPortOrder)
{
    // The search objects are made away from the window's thread; each port gets one, in
    // port order, and a register on any of them is listed.
    TVirtualRegister R = MakeVirtualRegister(QStringLiteral("kkt1"), VirtualModelWithOFD);
    R.Baudrate = 57600;
    R.Serial = QStringLiteral("0000000040");
    VirtualBench().AddRegister(R);
    for (int Com = 1; Com <= 64; ++Com)
        VirtualBench().AddPort(Com, Com == 40 ? R.Id : QString());
    OpenSearch();
    ASSERT_TRUE(WaitFor([&] { return Ended(64); }, 20000));
    ExpectIdle();
    for (int I = 0; I < 64; ++I)
        EXPECT_EQ(SearchPage->SearchDevices()[I]->GetParams().PortNumber, I + 1);
    EXPECT_EQ(Items(), QStringList({QStringLiteral("Касса-100Ф, COM40, 57600, ЗН: 0000000040")}));
}

TEST_F(SearchPageTest, ADriverThatCannotBeCreatedIsReportedOnce)
{
    VirtualBench().AddPort(1);
    VirtualBench().AddPort(2);
    OpenSearch();
    ASSERT_TRUE(WaitFor([&] { return Ended(2); }));
    VirtualBench().SetDriverInstalled(false);
    Click(Find<QPushButton>("btnStart"));
    ASSERT_TRUE(WaitFor([&] { return !Dialogs.Errors().isEmpty() && Idle(); }));
    int Ticks = 0;
    QObject::connect(SearchPage->findChild<QTimer *>(QStringLiteral("Timer")), &QTimer::timeout, [&] { ++Ticks; });
    ASSERT_TRUE(WaitFor([&] { return Ticks >= 2; })); // later polls say nothing more
    EXPECT_EQ(Dialogs.Errors(), QStringList{QStringLiteral("Драйвер ККТ не установлен.")});
    EXPECT_TRUE(SearchPage->SearchDevices().isEmpty());
    ExpectIdle();
    VirtualBench().SetDriverInstalled(true);
}

TEST_F(SearchPageTest, NoPortsAtAll)
{
    OpenSearch();
    int Ticks = 0;
    // Connected after the page's own handler: it runs once the page has updated its view.
    QObject::connect(SearchPage->findChild<QTimer *>(QStringLiteral("Timer")), &QTimer::timeout, [&] { ++Ticks; });
    ASSERT_TRUE(WaitFor([&] { return Ticks >= 1; }));
    ExpectIdle();
    EXPECT_EQ(List()->count(), 0);
    EXPECT_FALSE(NextButton(*Window)->isEnabled());
    EXPECT_TRUE(SearchPage->SearchDevices().isEmpty());

    // Going on without a register leaves the driver as it was.
    const int Com = Driver->ComNumber();
    SearchPage->Next();
    EXPECT_EQ(Controller().NextPageClass, &TfmSelectWorkType::staticMetaObject);
    EXPECT_EQ(Driver->ComNumber(), Com);
}

TEST_F(SearchPageTest, StopKeepsWhatWasFoundAndRepeatStartsAfresh)
{
    // At this scale a port without an answer takes 500 ms an attempt: COM2's register, at a low
    // rate, is still being looked for when COM1's is listed, also on a slow, loaded machine.
    VirtualBench().SetTimeScale(0.5);
    AddRegister(QStringLiteral("kkt1"), VirtualModelWithOFD, 1, 115200, QStringLiteral("0000000111"));
    AddRegister(QStringLiteral("kkt2"), VirtualModelWithOFD, 2, 2400, QStringLiteral("0000000222"));
    OpenSearch();
    ASSERT_TRUE(WaitFor([&] { return List()->count() == 1; }));
    ASSERT_FALSE(AllFinished());
    EXPECT_FALSE(SaveShot(*Window, QStringLiteral("TfmSearchDevice-searching")).isEmpty());

    Click(Find<QPushButton>("btnStop"));
    // Idle once the current attempt on COM2 has ended.
    ASSERT_TRUE(WaitFor([&] { return Idle(); }));
    ExpectIdle();
    EXPECT_EQ(List()->count(), 1);
    EXPECT_EQ(StateTexts()[1], QStringLiteral("Поиск отменен"));
    EXPECT_TRUE(NextButton(*Window)->isEnabled());

    VirtualBench().SetTimeScale(0.001);
    Click(Find<QPushButton>("btnStart"));
    EXPECT_EQ(List()->count(), 0);
    EXPECT_FALSE(Find<QPushButton>("btnStart")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("btnStop")->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return Idle() && List()->count() == 2; }));
    EXPECT_EQ(List()->currentRow(), 1);
    EXPECT_TRUE(List()->item(1)->text().startsWith(QStringLiteral("Касса-100Ф, COM2, 2400, ЗН: 0000000222")));
}

TEST_F(SearchPageTest, LeavingThePageOrClosingTheWindowStopsTheSearch)
{
    enum TLeave
    {
        ByNext,
        ByPrev,
        ByHome,
        ByClose
    };
    for (const TLeave Leave : {ByNext, ByPrev, ByHome, ByClose}) {
        SCOPED_TRACE(int(Leave));
        FreshBench(0.1);
        VirtualBench().Clear();
        // Going on needs a register listed; the other ports still search.
        if (Leave == ByNext)
            AddRegister(QStringLiteral("kkt1"), VirtualModelWithOFD, 1, 115200, QStringLiteral("0000000111"));
        for (int Com = Leave == ByNext ? 2 : 1; Com <= 4; ++Com)
            VirtualBench().AddPort(Com);
        OpenSearch();
        ASSERT_TRUE(WaitFor([&] { return StateTexts().contains(QStringLiteral("Поиск: 4800")); }));
        switch (Leave) {
        case ByNext:
            ASSERT_TRUE(WaitFor([&] { return List()->count() == 1; }));
            ClickNext();
            EXPECT_TRUE(IsShown(*Window, &TfmSelectWorkType::staticMetaObject));
            break;
        case ByPrev:
            ClickPrev();
            EXPECT_TRUE(IsShown(*Window, &TfmSelectPortType::staticMetaObject));
            EXPECT_TRUE(NextButton(*Window)->isEnabled());
            break;
        case ByHome:
            Click(HomeButton(*Window));
            EXPECT_TRUE(IsShown(*Window, &TfmConnectDevice::staticMetaObject));
            break;
        case ByClose:
            Window->close();
            break;
        }
        // Each port ends with its current attempt, long before its ten attempts would.
        ASSERT_TRUE(WaitFor([&] { return AllFinished(); }, 2000));
        EXPECT_EQ(StateTexts().mid(Leave == ByNext ? 1 : 0),
                  QStringList(Leave == ByNext ? 3 : 4, QStringLiteral("Поиск отменен")));
        CloseWindow();
    }
}

TEST_F(SearchPageTest, AResultAfterThePageWasLeftLeavesTheOtherPagesButtonsAlone)
{
    // Another driver object holds COM1, so the search of COM1 waits for the port: the register
    // answers only after the user has gone back.
    AddRegister(QStringLiteral("kkt1"), VirtualModelWithOFD, 1, 115200, QStringLiteral("0000000111"));
    VirtualBench().SetTimeScale(20);
    std::unique_ptr<TOrmel> Holder = CreateOrmel();
    SetSerialConnection(*Holder, 1, 115200);
    SetAdminPassword(*Holder, BenchAdminPassword);
    ASSERT_EQ(Holder->GetECRStatus(), 0);
    OpenSearch();
    ASSERT_TRUE(WaitFor([&] { return StateTexts() == QStringList(QStringLiteral("Поиск: 115200")); }));

    ClickPrev();
    ASSERT_TRUE(IsShown(*Window, &TfmSelectPortType::staticMetaObject));
    // As a page does whose way on is closed (the first page without a driver, for one).
    Controller().EnableNext(false);
    VirtualBench().SetTimeScale(0.001);
    Holder->Disconnect();
    ASSERT_TRUE(WaitFor([&] { return List()->count() == 1; }, 20000));
    EXPECT_TRUE(List()->item(0)->isSelected());
    EXPECT_TRUE(IsShown(*Window, &TfmSelectPortType::staticMetaObject));
    EXPECT_FALSE(NextButton(*Window)->isEnabled());
}

} // namespace

// A port another program holds is listed as such among the free ones and cannot be chosen;
// once the other program lets it go, a new search finds the register on it.
TEST_F(SearchPageTest, PortHeldByAnotherProgram)
{
    AddRegister(QStringLiteral("kkt1"), VirtualModelWithOFD, 1, 115200, QStringLiteral("0000000111"));
    AddRegister(QStringLiteral("kkt2"), VirtualModelAltLayout, 2, 115200, QStringLiteral("0000000222"));
    VirtualBench().AddPort(3);
    VirtualBench().AddPort(5);
    VirtualBench().SetPortHeld(2, true);
    VirtualBench().SetPortHeld(5, true);
    OpenSearch();
    ASSERT_TRUE(WaitFor([&] { return Idle(); }));
    ASSERT_TRUE(WaitFor([&] { return List()->count() == 3; }));
    ExpectIdle();
    const QString Found = QStringLiteral("Касса-100Ф, COM1, 115200, ЗН: 0000000111");
    const QString Held2 = QStringLiteral("COM2 — занят другой программой");
    const QString Held5 = QStringLiteral("COM5 — занят другой программой");
    // The held ports in port order, the hint of what to do under the list.
    QStringList Held = Items();
    Held.removeAll(Found);
    EXPECT_EQ(Held, QStringList({Held2, Held5}));
    EXPECT_TRUE(Items().contains(Found));
    EXPECT_TRUE(Find<QLabel>("lblBusyHint")->isVisible());
    EXPECT_EQ(Find<QLabel>("lblBusyHint")->text(),
              QStringLiteral("Закройте программу, которая работает с ККТ, и повторите поиск"));
    SaveShot(*Window, QStringLiteral("SearchDeviceHeldPort"));

    struct TCase
    {
        QString Item;
        bool Choosable;
    };
    for (const TCase &Case : {TCase{Held2, false}, TCase{Held5, false}, TCase{Found, true}}) {
        SCOPED_TRACE(Case.Item.toStdString());
        const int Row = int(Items().indexOf(Case.Item));
        ASSERT_GE(Row, 0);
        List()->clearSelection();
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, ItemRect(Row).center());
        EXPECT_EQ(List()->item(Row)->isSelected(), Case.Choosable);
        EXPECT_EQ(NextButton(*Window)->isEnabled(), Case.Choosable);
        // Nor do the arrow keys stop on it.
        List()->setFocus();
        QTest::keyClick(List(), Qt::Key_Down);
        QTest::keyClick(List(), Qt::Key_Up);
        for (const QListWidgetItem *Item : List()->selectedItems())
            EXPECT_EQ(Item->text(), Found);
    }

    VirtualBench().SetPortHeld(2, false);
    VirtualBench().SetPortHeld(5, false);
    Click(Find<QPushButton>("btnStart"));
    ASSERT_TRUE(WaitFor([&] { return Idle() && List()->count() == 2; }));
    // Nothing held: no hint.
    EXPECT_FALSE(Find<QLabel>("lblBusyHint")->isVisible());
    VirtualBench().SetPortHeld(5, true);
    Click(Find<QPushButton>("btnStart"));
    ASSERT_TRUE(WaitFor([&] { return Idle() && List()->count() == 3; }));
    QStringList Sorted = Items();
    Sorted.sort();
    EXPECT_EQ(Sorted, QStringList({Held5, Found, QStringLiteral("Касса-20К, COM2, 115200, ЗН: 0000000222")}));
    // The search of the held port got no further than its lock.
    for (const auto &Device : SearchPage->SearchDevices())
        EXPECT_EQ(Device->GetState().Busy, Device->GetParams().PortNumber == 5);
}
