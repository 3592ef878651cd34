#pragma once
// Valid data for the default bench of the virtual register: its administrator password, its
// serial numbers and registration numbers that pass the register's checks; and what the
// bench's command log and codes tell a test.

#include "device/untDriver.h"
#include "emulator/VirtualBench.h"
#include "registration/RegCodes.h"

#include <QString>
#include <QStringList>

// The system administrator password of the default bench's registers.
inline constexpr int BenchAdminPassword = 30;

// The factory serial number of kkt2, the default bench's register reached over TCP.
inline const QString TcpRegisterSerial = QStringLiteral("0123456789");

// A taxpayer number that passes the check digits (a legal entity's, 10 digits).
inline const QString ValidINN = QStringLiteral("7707083893");

// The registration number a register with the serial number ASerial has under the order number
// AOrder for the user AINN: the order number and its check value.
inline QString ValidRNM(const QString &AOrder, const QString &AINN, const QString &ASerial)
{
    const QString Order = AOrder.size() >= 10 ? AOrder : QString(10 - AOrder.size(), u'0') + AOrder;
    return Order + RNMCheckValue(Order, AINN, ASerial);
}

// kkt2's registration number for ValidINN, order number 1.
inline QString TcpRegisterRNM()
{
    return ValidRNM(QStringLiteral("1"), ValidINN, TcpRegisterSerial);
}

// The shared driver object, with the administrator password as the port-type page sets it.
inline void CreateAdminDriver()
{
    CreateDriver();
    SetAdminPassword(*Driver, BenchAdminPassword);
}

// The message of the driver's error ACode as the device layer raises it.
inline QString DriverError(int ACode)
{
    return QStringLiteral("Ошибка %1, %2").arg(ACode).arg(VirtualCodeDescription(ACode));
}

// The last call of any driver object was Disconnect: the register is free.
inline bool EndsDisconnected()
{
    const QStringList Log = VirtualBench().Log();
    return !Log.isEmpty() && Log.constLast() == QLatin1String("Disconnect");
}
