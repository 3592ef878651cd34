// Fuzz target: the ОФД template loader on arbitrary bytes. A template that loads is saved
// again and must load back with the same values.
#include "base/Exceptions.h"
#include "files/OFDTemplate.h"

#include <cstddef>
#include <cstdint>

namespace {

bool Same(const TOFDTemplate &A, const TOFDTemplate &B)
{
    return A.OFDServer == B.OFDServer && A.OFDPort == B.OFDPort && A.OFDName == B.OFDName && A.OFDUrl == B.OFDUrl
           && A.INNOFD == B.INNOFD && A.TaxOfficeURL == B.TaxOfficeURL;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    const QByteArray Bytes(reinterpret_cast<const char *>(AData), qsizetype(ASize));
    TOFDTemplate Values;
    try {
        if (!LoadOFDTemplateData(Bytes, Values))
            return 0;
    } catch (const Exception &) {
        return 0;
    }
    QByteArray Saved;
    try {
        Saved = OFDTemplateData(Values);
    } catch (const Exception &) {
        return 0; // a value XML cannot carry is refused, not written
    }
    TOFDTemplate Again;
    bool Loaded = false;
    try {
        Loaded = LoadOFDTemplateData(Saved, Again);
    } catch (const Exception &) {
    }
    if (!Loaded || !Same(Values, Again))
        __builtin_trap();
    return 0;
}
