#include "base/ComponentModel.h"

#ifdef _WIN32

#include "base/Exceptions.h"

#include <objbase.h>
#include <windows.h>

namespace {
// The apartment a thread entered, left when the thread ends (after the thread's driver objects,
// which are freed before the thread finishes).
class TApartment
{
public:
    TApartment()
    {
        const HRESULT Result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        // A thread already in the multi-threaded apartment can use driver objects as it is.
        if (Result == RPC_E_CHANGED_MODE)
            return;
        if (FAILED(Result))
            throw Exception(QStringLiteral("Не удалось подготовить поток к работе с драйвером ККТ: ")
                            + SystemMessageText(Result));
        FEntered = true;
    }
    ~TApartment()
    {
        if (FEntered)
            CoUninitialize();
    }
    TApartment(const TApartment &) = delete;
    TApartment &operator=(const TApartment &) = delete;

private:
    bool FEntered = false;
};
} // namespace

void InitializeComponentModel()
{
    thread_local TApartment Apartment;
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
