#pragma once
// The serial ports present on the computer, in the order the system lists them.

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

struct TSerialPortRec
{
    QString Name;         // "COM" and the port number
    QString FriendlyName; // the system's display name, trailing blanks removed
    QString HWStr;        // hardware identifier; the enumeration leaves it empty
    int ComNumber = 0;    // the number taken from the friendly name
};

// Where the present serial ports come from: their display names in enumeration order. The
// program installs the virtual register's source at start-up; a source for real hardware
// would list the system's ports.
class ISerialPortSource
{
public:
    virtual ~ISerialPortSource() = default;
    virtual QStringList FriendlyNames() const = 0;
};

// Installs the source used by LoadPorts; nullptr leaves no ports at all.
void SetSerialPortSource(std::shared_ptr<ISerialPortSource> ASource);
std::shared_ptr<ISerialPortSource> SerialPortSource();

class TSerialPorts : public QList<TSerialPortRec>
{
public:
    // Refills the list from the port source. With both flags false every port with a number
    // is kept; otherwise USB ports only when IncludeUSB, the others only when IncludeOther.
    void LoadPorts(bool IncludeUSB, bool IncludeOther);
};

// The number in "(COMn)" of a display name; -1 for a printer port or a name without one.
int ComNumberFromName(const QString &AName);
bool IsUSBPort(const QString &AName);
// Without trailing blanks and control characters.
QString TrimRightControls(const QString &AText);
