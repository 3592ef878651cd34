// The wait cursor while a driver call keeps the window waiting.
#include "core/Application.h"
#include "device/DeviceWait.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

Qt::CursorShape Shown()
{
    return QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor;
}

} // namespace

TEST(WaitCursor, OnlyForWaitsLongerThanTheNoticeAndOnlyOnTheWindowsThread)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        TDeviceWait Short(DeviceWaitNoticeMs - 1);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    {
        TDeviceWait Long(DeviceWaitNoticeMs);
        EXPECT_EQ(Shown(), Qt::WaitCursor);
        {
            TDeviceWait Nested(5000);
            EXPECT_EQ(Shown(), Qt::WaitCursor);
        }
        EXPECT_EQ(Shown(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // A worker's long wait (the LAN check) leaves the window's cursor alone.
    std::promise<void> Waiting, Checked;
    std::thread Worker([&] {
        TDeviceWait Long(5000);
        Waiting.set_value();
        Checked.get_future().wait();
    });
    Waiting.get_future().wait();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    Checked.set_value();
    Worker.join();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
