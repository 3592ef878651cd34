#pragma once
// Shared pieces of the virtual register's tests.

#include "emulator/VirtualRegister.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>

inline const QString Kkt1 = QStringLiteral("kkt1"); // Касса-100Ф on COM3 at 115200
inline const QString Kkt2 = QStringLiteral("kkt2"); // Касса-20К over TCP at 127.0.0.1:7778

// A fresh default bench for every test; driver objects made by the installed factory.
class TEmulatorTest : public testing::Test
{
protected:
    void SetUp() override { ResetVirtualRegisterForTest(); }
    void TearDown() override { ResetVirtualRegisterForTest(); }

    static std::unique_ptr<TOrmel> NewDriver() { return CreateOrmel(); }
    // A driver object on COM3 at 115200 with the default password.
    static std::unique_ptr<TOrmel> SerialDriver(int AComNumber = 3, int ABaudCode = 6)
    {
        auto D = CreateOrmel();
        D->SetConnectionType(0);
        D->SetComNumber(AComNumber);
        D->SetBaudRate(ABaudCode);
        D->SetTimeout(1000);
        return D;
    }
    static std::unique_ptr<TOrmel> TcpDriver(const QString &AAddress, int APort)
    {
        auto D = CreateOrmel();
        D->SetConnectionType(6);
        D->SetComputerName(AAddress);
        D->SetTCPPort(APort);
        D->SetTCPConnectionTimeout(2000);
        return D;
    }
    static int ReadInt(TOrmel &D, int ATable, int AField)
    {
        D.SetTableNumber(ATable);
        D.SetRowNumber(1);
        D.SetFieldNumber(AField);
        EXPECT_EQ(D.ReadTable(), 0) << D.ResultCodeDescription().toStdString();
        return D.ValueOfFieldInteger();
    }
    static int WriteInt(TOrmel &D, int ATable, int AField, int AValue)
    {
        D.SetTableNumber(ATable);
        D.SetRowNumber(1);
        D.SetFieldNumber(AField);
        D.SetValueOfFieldInteger(AValue);
        return D.WriteTable();
    }
    static int WriteStr(TOrmel &D, int ATable, int AField, const QString &AValue)
    {
        D.SetTableNumber(ATable);
        D.SetRowNumber(1);
        D.SetFieldNumber(AField);
        D.SetValueOfFieldString(AValue);
        return D.WriteTable();
    }
};

// Waits (real time, up to ALimitMs) until ACondition holds.
template <class TCondition>
bool WaitFor(TCondition &&ACondition, int ALimitMs = 5000)
{
    QElapsedTimer Timer;
    Timer.start();
    while (!ACondition()) {
        if (Timer.elapsed() > ALimitMs)
            return false;
        VirtualBench().Sleep(10);
    }
    return true;
}
