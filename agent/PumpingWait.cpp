#include "PumpingWait.h"

namespace agent {

DWORD WaitPumpingMessages(HANDLE handle, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    const auto remaining = [&]() -> DWORD {
        if (timeoutMs == INFINITE) {
            return INFINITE;
        }
        const ULONGLONG now = GetTickCount64();
        return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
    };
    for (;;) {
        // MWMO_INPUTAVAILABLE: messages that were already in the queue, seen but not taken by an earlier
        // look, wake the wait too.
        const DWORD result = MsgWaitForMultipleObjectsEx(1, &handle, remaining(), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (result != WAIT_OBJECT_0 + 1) {
            return result;
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(message.wParam));
                return kWaitEndedByQuit;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // The handle may have been set while messages were dispatched; a wait of 0 says so at once.
        if (WaitForSingleObject(handle, 0) == WAIT_OBJECT_0) {
            return WAIT_OBJECT_0;
        }
        if (remaining() == 0) {
            return WAIT_TIMEOUT;
        }
    }
}

}  // namespace agent
