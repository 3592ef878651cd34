#include "device/untUtils2.h"

#include <algorithm>
#include <iterator>

namespace {
// Index = driver code.
constexpr int Baudrates[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};
constexpr int DefaultCode = 6;
} // namespace

int TOrmelBaudrate::BaudrateToCode(int ABaudrate)
{
    for (int Code = 0; Code < int(std::size(Baudrates)); ++Code)
        if (Baudrates[Code] == ABaudrate)
            return Code;
    return DefaultCode;
}

bool TOrmelBaudrate::IsSupported(int ABaudrate)
{
    return std::find(std::begin(Baudrates), std::end(Baudrates), ABaudrate) != std::end(Baudrates);
}

int TOrmelBaudrate::CodeToBaudrate(int ACode)
{
    if (ACode >= 0 && ACode < int(std::size(Baudrates)))
        return Baudrates[ACode];
    return Baudrates[DefaultCode];
}
