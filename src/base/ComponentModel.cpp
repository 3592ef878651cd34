#include "base/ComponentModel.h"

#ifdef _WIN32

#include "base/Exceptions.h"

#include <objbase.h>
#include <windows.h>

namespace {
// A thread that entered its apartment leaves it when it ends: the fiber-local slot's callback runs
// on the ending thread, for threads of every kind (Qt's, the standard library's, the system's),
// after the thread's driver objects are gone.
void NTAPI LeaveApartment(void *AEntered)
{
    if (AEntered)
        CoUninitialize();
}

DWORD ApartmentSlot()
{
    static const DWORD Slot = FlsAlloc(&LeaveApartment);
    return Slot;
}
} // namespace

void InitializeComponentModel()
{
    // Once a thread; thread_local flags need no destructor.
    thread_local bool Done = false;
    if (Done)
        return;
    const HRESULT Result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    // A thread already in the multi-threaded apartment can use driver objects as it is.
    if (FAILED(Result) && Result != RPC_E_CHANGED_MODE)
        throw Exception(QStringLiteral("Не удалось подготовить поток к работе с драйвером ККТ: ")
                        + SystemMessageText(Result));
    Done = true;
    if (SUCCEEDED(Result) && ApartmentSlot() != FLS_OUT_OF_INDEXES)
        FlsSetValue(ApartmentSlot(), reinterpret_cast<void *>(1));
}

QString SystemMessageText(long ACode)
{
    wchar_t *Buffer = nullptr;
    const DWORD Length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, DWORD(ACode), 0, reinterpret_cast<wchar_t *>(&Buffer), 0, nullptr);
    QString Text = Length ? QString::fromWCharArray(Buffer, int(Length)).trimmed() : QString();
    if (Buffer)
        LocalFree(Buffer);
    const QString Code = QStringLiteral("0x") + QString::number(quint32(ACode), 16).toUpper().rightJustified(8, u'0');
    if (Text.isEmpty())
        return QStringLiteral("код ") + Code;
    return Text + QStringLiteral(" (") + Code + u')';
}

#endif
