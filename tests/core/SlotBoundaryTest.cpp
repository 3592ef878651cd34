// What a handler throws ends at the slot's boundary, in the standard error box: for a clicked
// button, a timer and a list's selection. The signals are emitted here without an event (a
// button's click(), a timer event handed to the timer itself, a row set in code), so no
// QApplication::notify stands on the stack: an exception the connection let through would
// reach the test.
#include "base/Exceptions.h"
#include "core/Dialogs.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

enum class TSignalKind
{
    Click,
    Timer,
    Selection
};

// One sender of each kind, connected through ConnectHandler to a handler that runs AThrow.
class TSenders
{
public:
    explicit TSenders(std::function<void()> AThrow) : FThrow(std::move(AThrow))
    {
        ConnectHandler(&Button, &QPushButton::clicked, &Context, [this] { FThrow(); });
        // A long interval: the timer fires only when the test hands it its event.
        Timer.start(3600 * 1000);
        ConnectHandler(&Timer, &QTimer::timeout, &Context, [this] { FThrow(); });
        List.addItems({QStringLiteral("первый"), QStringLiteral("второй")});
        ConnectHandler(&List, &QListWidget::itemSelectionChanged, &Context, [this] { FThrow(); });
    }

    void Emit(TSignalKind AKind)
    {
        switch (AKind) {
        case TSignalKind::Click:
            Button.click();
            break;
        case TSignalKind::Timer: {
            QTimerEvent Event(Timer.timerId());
            static_cast<QObject &>(Timer).event(&Event);
            break;
        }
        case TSignalKind::Selection:
            List.setCurrentRow(List.currentRow() == 0 ? 1 : 0);
            break;
        }
    }

    QObject Context;
    QPushButton Button;
    QTimer Timer;
    QListWidget List;

private:
    std::function<void()> FThrow;
};

} // namespace

TEST(SlotBoundary, WhatAHandlerThrowsReachesTheErrorBoxAtTheSlot)
{
    struct TCase
    {
        const char *Name;
        std::function<void()> Throw;
        QStringList Errors; // as the error box shows them
    };
    const TCase Cases[] = {
        {"own", [] { throw Exception(QStringLiteral("Введите номер TCP-порта")); }, {"Введите номер TCP-порта."}},
        {"own ending in !", [] { throw Exception(QStringLiteral("Введите РНМ!")); }, {"Введите РНМ!"}},
        {"standard", [] { throw std::runtime_error("stoi"); }, {"stoi."}},
        {"nested",
         [] {
             try {
                 throw Exception(QStringLiteral("Нет ответа от ККТ"));
             } catch (...) {
                 std::throw_with_nested(Exception(QStringLiteral("Ошибка чтения")));
             }
         },
         {"Нет ответа от ККТ."}},
        {"anything", [] { throw 42; }, {"Неизвестная ошибка."}},
        // A stop, not a failure: silent, as in the application's handler.
        {"abort", [] { throw EAbort(QStringLiteral("Операция отменена")); }, {}},
    };
    for (TSignalKind Kind : {TSignalKind::Click, TSignalKind::Timer, TSignalKind::Selection}) {
        for (const TCase &C : Cases) {
            SCOPED_TRACE(testing::Message() << "signal " << int(Kind) << ", " << C.Name);
            TScriptedDialogs Dialogs;
            TSenders Senders(C.Throw);
            EXPECT_NO_THROW(Senders.Emit(Kind));
            EXPECT_EQ(Dialogs.Errors(), C.Errors);
            for (const TShownMessage &M : Dialogs.Messages())
                EXPECT_EQ(M.Title, ApplicationTitle());
            // The sender goes on working: the next signal reaches the handler again.
            EXPECT_NO_THROW(Senders.Emit(Kind));
            EXPECT_EQ(Dialogs.Errors().size(), 2 * C.Errors.size());
        }
    }
}

TEST(SlotBoundary, HandlersGetTheSignalsArgumentsAndGoWithTheirContext)
{
    TScriptedDialogs Dialogs;
    QListWidget List;
    List.addItems({QStringLiteral("первый"), QStringLiteral("второй")});
    QList<int> Rows;
    auto Context = std::make_unique<QObject>();
    ConnectHandler(&List, &QListWidget::currentRowChanged, Context.get(), [&Rows](int ARow) { Rows.append(ARow); });
    // A member function of the context, with and without the signal's argument.
    struct TReceiver : QObject
    {
        int Clicks = 0;
        bool Checked = false;
        void Clicked() { ++Clicks; }
        void Toggled(bool AChecked) { Checked = AChecked; }
    } Receiver;
    QPushButton Button;
    Button.setCheckable(true);
    ConnectHandler(&Button, &QPushButton::clicked, &Receiver, &TReceiver::Clicked);
    ConnectHandler(&Button, &QPushButton::toggled, &Receiver, &TReceiver::Toggled);

    List.setCurrentRow(1);
    List.setCurrentRow(0);
    Button.click();
    EXPECT_EQ(Rows, QList<int>({1, 0}));
    EXPECT_EQ(Receiver.Clicks, 1);
    EXPECT_TRUE(Receiver.Checked);
    // Once the context is gone the handler is not called any more.
    Context.reset();
    List.setCurrentRow(1);
    EXPECT_EQ(Rows, QList<int>({1, 0}));
    EXPECT_TRUE(Dialogs.Messages().isEmpty());
}
