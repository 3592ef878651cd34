// The restart a person finds: the wizard's real message box is up, modal to the main window
// only, and the register is restarted in the bench window beside it before OK.
#include "RouteHarness.h"

#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QWindow>

namespace {

// A click of the window system at the middle of AWidget: refused, as for a person, when a
// modal box blocks its window.
void SystemClick(QWidget *AWidget)
{
    for (QWidget *W = AWidget->parentWidget(); W; W = W->parentWidget())
        if (auto *Scroll = qobject_cast<QScrollArea *>(W))
            Scroll->ensureWidgetVisible(AWidget);
    QWidget *Top = AWidget->window();
    ASSERT_NE(Top->windowHandle(), nullptr);
    QTest::mouseClick(Top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      AWidget->mapTo(Top, AWidget->rect().center()));
}

} // namespace

class TBenchWindowRoutes : public TRouteTest
{
};

TEST_F(TBenchWindowRoutes, SerialNumberRestartedInTheBenchWindowWhileTheRealBoxIsUp)
{
    VirtualBench().EditRegister(TcpRegister, [](TVirtualRegister &R) { R.Serial.clear(); });
    ConnectOverTcp();
    Choose("listBox", 0);
    Next();
    ASSERT_EQ(Shown(), "TfmEnterSerial");
    Type("edtSerial", TcpRegisterSerial);

    // The program's own boxes from here on.
    SetDialogs(nullptr);
    QString BoxText;
    TPersonAtModal Person([&](QWidget *AModal) {
        auto *Box = qobject_cast<QMessageBox *>(AModal);
        ASSERT_NE(Box, nullptr);
        BoxText = Box->text();
        EXPECT_EQ(Box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(Box->parentWidget(), Window.get());
        EXPECT_TRUE(WaitFor([&] { return BenchState(TcpRegister) == "ждет перезагрузки: новый заводской номер"; }))
            << BenchState(TcpRegister).toStdString();
        // The main window takes no click while the box is up ...
        const int Page = Window->PageIndex();
        SystemClick(Control<QWidget>("btnHome"));
        EXPECT_EQ(Window->PageIndex(), Page);
        // ... the bench window does: restart, then OK, as the box says.
        SystemClick(BenchControl<QPushButton>("btnRestart_" + TcpRegister));
        const QString Pressed = BenchState(TcpRegister);
        if (VirtualBench().IsRestarting(TcpRegister)) {
            EXPECT_EQ(Pressed, "перезагружается...");
        }
        EXPECT_TRUE(WaitFor([&] { return BenchState(TcpRegister) == "работает"; }));
        SystemClick(Box->button(QMessageBox::Ok));
    });
    Next();
    SetDialogs(&Dialogs);
    ASSERT_TRUE(Person.Seen());
    EXPECT_EQ(BoxText, "Заводской номер успешно введен!\r\nПерезагрузите устройство");
    ASSERT_EQ(Shown(), "TfmSelectClientType");
    EXPECT_EQ(VirtualBench().Register(TcpRegister).Serial, TcpRegisterSerial);
    // The number is in force: the registration goes through.
    RNM = TcpRegisterRNM();
    FillRegistrationData(false);
    Next();
    ASSERT_EQ(Shown(), "TfmFiscalizationInfo") << TakeErrors().join(u'|').toStdString();
    EXPECT_EQ(VirtualBench().FiscalStorage(TcpRegister).State, TFNState::Registered);
}
