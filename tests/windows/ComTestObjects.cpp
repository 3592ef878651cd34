#include "ComTestObjects.h"

#include <thread>

void RunOnOtherThread(const std::function<void()> &AWork)
{
    HANDLE Done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread Worker([&] {
        AWork();
        SetEvent(Done);
    });
    while (MsgWaitForMultipleObjects(1, &Done, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG Message;
        while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&Message);
            DispatchMessageW(&Message);
        }
    }
    Worker.join();
    CloseHandle(Done);
}
