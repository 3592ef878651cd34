// Fuzz target: the bench file reader on arbitrary bytes. A refused file gets the usual message,
// whole (no character cuts it); a bench that loads is saved and must load back.
#include "emulator/VirtualBench.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    const QByteArray Bytes(reinterpret_cast<const char *>(AData), qsizetype(ASize));
    TVirtualBench &Bench = VirtualBench();
    QString Error;
    if (!Bench.LoadJson(Bytes, QStringLiteral("fuzz.json"), &Error)) {
        if (!Error.startsWith(QStringLiteral("Ошибка в файле стенда \"fuzz.json\": ")) || Error.contains(QChar(0)))
            __builtin_trap();
        // A key or a value of the file is quoted shortened, however long it is.
        if (Error.size() > 8000)
            __builtin_trap();
        return 0;
    }
    const QByteArray Saved = Bench.SaveJson();
    if (!Bench.LoadJson(Saved, QStringLiteral("saved.json"), &Error))
        __builtin_trap(); // what the bench writes, it reads
    return 0;
}
