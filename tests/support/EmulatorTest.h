#pragma once
// Shared pieces of the virtual register's tests: a fresh default bench for every test and
// driver objects set up for its registers.

#include "support/BenchData.h"
#include "support/Wait.h"

#include "device/untDriver.h"
#include "emulator/VirtualRegister.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

inline const QString Kkt1 = QStringLiteral("kkt1");      // Касса-100Ф on COM3 at 115200
inline const QString Kkt2 = QStringLiteral("kkt2");      // Касса-20К over TCP at 127.0.0.1:7778
inline constexpr int AdminPassword = BenchAdminPassword; // of both

// A fresh default bench for every test; driver objects made by the installed factory.
class TEmulatorTest : public testing::Test
{
protected:
    void SetUp() override { ResetVirtualRegisterForTest(); }
    void TearDown() override { ResetVirtualRegisterForTest(); }

    static std::unique_ptr<TOrmel> NewDriver() { return CreateOrmel(); }
    // A driver object on COM3 at 115200 with the administrator password.
    static std::unique_ptr<TOrmel> SerialDriver(int AComNumber = 3, int ABaudCode = 6)
    {
        auto D = CreateOrmel();
        D->SetPassword(AdminPassword);
        D->SetConnectionType(OrmelConnectionSerial);
        D->SetComNumber(AComNumber);
        D->SetBaudRate(ABaudCode);
        D->SetTimeout(1000);
        return D;
    }
    static std::unique_ptr<TOrmel> TcpDriver(const QString &AAddress, int APort)
    {
        auto D = CreateOrmel();
        D->SetPassword(AdminPassword);
        D->SetConnectionType(OrmelConnectionTcp);
        D->SetComputerName(AAddress);
        D->SetTCPPort(APort);
        D->SetTCPConnectionTimeout(2000);
        return D;
    }
    // Gives register AId what a registration needs and the bench cannot have by default: a
    // serial number (when it has none), the user name, the address, the place of settlement, the
    // automat number and the ОФД's ИНН.
    // The registration number that fits AINN, order number 1.
    static QString ReadyToRegister(const QString &AId, const QString &AINN)
    {
        QString Serial;
        VirtualBench().EditRegister(AId, [&](TVirtualRegister &R) {
            if (R.Serial.isEmpty() || R.Serial.count(u'0') == R.Serial.size())
                R.Serial = QStringLiteral("0012345678");
            Serial = R.Serial;
            const int T = R.RealTable(18);
            R.Values[TVirtualRegister::TableKey(T, 1, 7)] = QStringLiteral("ООО Ромашка");
            R.Values[TVirtualRegister::TableKey(T, 1, 9)] = QStringLiteral("Москва");
            R.Values[TVirtualRegister::TableKey(T, 1, 12)] = QStringLiteral("7704211201");
            if (R.Model.Table(T)->Field(14))
                R.Values[TVirtualRegister::TableKey(T, 1, 14)] = QStringLiteral("Магазин");
            if (const int Automat = R.RealTable(24))
                R.Values[TVirtualRegister::TableKey(Automat, 1, 1)] = QStringLiteral("A-17");
        });
        return ValidRNM(QStringLiteral("1"), AINN, Serial);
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

// The shared driver object with the administrator password on a fresh default bench, where it
// reaches kkt1 on COM3.
class TSharedDriverTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetVirtualRegisterForTest();
        CreateAdminDriver();
    }
    void TearDown() override { FreeDriver(); }

    // Puts a fresh register of the model AKey, with a serial number, in the place of kkt1 (AEdit
    // changes it before); the link is closed and the log empty.
    static void UseModel(const QString &AKey, const std::function<void(TVirtualRegister &)> &AEdit = {})
    {
        TVirtualRegister R = MakeVirtualRegister(Kkt1, AKey);
        R.Serial = QStringLiteral("0012345678");
        if (AEdit)
            AEdit(R);
        VirtualBench().AddRegister(R);
        Driver->Disconnect();
        VirtualBench().ClearLog();
    }
};
