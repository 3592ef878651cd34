// Fuzz target: the serial port list on arbitrary display names (UTF-16, one per line). Every
// port kept has a number of 1 or more taken from its name, the name stored without trailing
// blanks and control characters, the source's order, and the filters split the list.
#include "device/USBUtils.h"

#include <cstddef>
#include <cstdint>

namespace {

class TFuzzSource : public ISerialPortSource
{
public:
    explicit TFuzzSource(QStringList ANames) : FNames(std::move(ANames)) {}
    QStringList FriendlyNames() const override { return FNames; }

private:
    QStringList FNames;
};

void Check(bool ACondition)
{
    if (!ACondition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    const QString Text = QString::fromUtf16(reinterpret_cast<const char16_t *>(AData), qsizetype(ASize / 2));
    const QStringList Names = Text.split(u'\n');
    SetSerialPortSource(std::make_shared<TFuzzSource>(Names));

    TSerialPorts All;
    All.LoadPorts(true, true);
    qsizetype From = 0;
    for (const TSerialPortRec &Port : std::as_const(All)) {
        Check(Port.ComNumber >= 1);
        Check(Port.Name == QStringLiteral("COM") + QString::number(Port.ComNumber));
        Check(Port.FriendlyName == TrimRightControls(Port.FriendlyName));
        Check(!Port.FriendlyName.contains(QChar(0)));
        Check(ComNumberFromName(Port.FriendlyName) == Port.ComNumber);
        Check(Port.HWStr.isEmpty());
        // In the source's order: each port comes from a name after the one before it.
        while (From < Names.size() && !Names[From].startsWith(Port.FriendlyName))
            ++From;
        Check(From < Names.size());
        ++From;
    }

    TSerialPorts Unfiltered, USB, Other;
    Unfiltered.LoadPorts(false, false);
    USB.LoadPorts(true, false);
    Other.LoadPorts(false, true);
    Check(Unfiltered.size() == All.size());
    Check(USB.size() + Other.size() == All.size());
    for (const TSerialPortRec &Port : std::as_const(USB))
        Check(IsUSBPort(Port.FriendlyName));
    for (const TSerialPortRec &Port : std::as_const(Other))
        Check(!IsUSBPort(Port.FriendlyName));
    SetSerialPortSource(nullptr);
    return 0;
}
