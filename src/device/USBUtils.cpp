#include "device/USBUtils.h"

#include <mutex>

namespace {
std::mutex SourceLock;
std::shared_ptr<ISerialPortSource> InstalledSource;
} // namespace

void SetSerialPortSource(std::shared_ptr<ISerialPortSource> ASource)
{
    std::lock_guard Guard(SourceLock);
    InstalledSource = std::move(ASource);
}

std::shared_ptr<ISerialPortSource> SerialPortSource()
{
    std::lock_guard Guard(SourceLock);
    return InstalledSource;
}

QString TrimRightControls(const QString &AText)
{
    qsizetype Length = AText.size();
    while (Length > 0 && AText.at(Length - 1).unicode() <= u' ')
        --Length;
    return AText.left(Length);
}

int ComNumberFromName(const QString &AName)
{
    if (AName.contains(u"(LPT"))
        return -1;
    const qsizetype Start = AName.indexOf(u"(COM");
    if (Start < 0)
        return -1;
    const qsizetype From = Start + 4;
    const qsizetype End = AName.indexOf(u')', From);
    if (End < 0)
        return -1;
    bool Ok = false;
    const int Number = AName.mid(From, End - From).toInt(&Ok, 10);
    return Ok ? Number : -1;
}

bool IsUSBPort(const QString &AName)
{
    return AName.contains(u"USB", Qt::CaseSensitive);
}

void TSerialPorts::LoadPorts(bool IncludeUSB, bool IncludeOther)
{
    clear();
    const auto Source = SerialPortSource();
    if (!Source)
        return;
    const QStringList Names = Source->FriendlyNames();
    for (const QString &Found : Names) {
        TSerialPortRec Port;
        // The system's text ends at its terminating zero.
        const qsizetype Zero = Found.indexOf(QChar(u'\0'));
        Port.FriendlyName = TrimRightControls(Zero < 0 ? Found : Found.left(Zero));
        Port.ComNumber = ComNumberFromName(Port.FriendlyName);
        Port.Name = QStringLiteral("COM") + QString::number(Port.ComNumber);
        // There is no port 0: "(COM0)" names no port the driver could open.
        if (Port.ComNumber < 1)
            continue;
        const bool Wanted =
            (!IncludeUSB && !IncludeOther) || (IsUSBPort(Port.FriendlyName) ? IncludeUSB : IncludeOther);
        if (Wanted)
            append(Port);
    }
}
