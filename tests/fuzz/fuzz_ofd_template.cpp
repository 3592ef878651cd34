// Fuzz target: the ОФД template loader on arbitrary bytes. A template that loads is saved
// again and must load back with the same values. Inputs that begin with '#' are nested: the rest
// is put inside a number of elements the second byte gives (times 64, so far beyond 4 KB), and a
// template nested deeper than the loader takes must be refused.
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
    QByteArray Bytes(reinterpret_cast<const char *>(AData), qsizetype(ASize));
    if (ASize >= 2 && AData[0] == '#') {
        const int Depth = AData[1] * 64 + AData[1] % 16;
        Bytes = QByteArray("<OFDParams>") + QByteArray("<a>").repeated(Depth) + Bytes.mid(2)
                + QByteArray("</a>").repeated(Depth) + QByteArray("</OFDParams>");
        TOFDTemplate Deep;
        bool Refused = false;
        try {
            LoadOFDTemplateData(Bytes, Deep);
        } catch (const Exception &) {
            Refused = true;
        }
        // The root and its elements, and a few levels more: nothing deeper is taken.
        if (Depth > 16 && !Refused)
            __builtin_trap();
        return 0;
    }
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
