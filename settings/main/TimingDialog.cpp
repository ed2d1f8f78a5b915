#include "TimingDialog.h"

#include "AgentFacts.h"
#include "Messages.h"
#include "NumberText.h"
#include "TextKeys.h"
#include "resource.h"

namespace settings {

bool ParseGestureTime(const std::wstring& text, DWORD& milliseconds) {
    // More than four digits is more than kMaxGestureTimeMs, however many there are.
    DWORD value = 0;
    if (!ParseDigits(text, 4, value) || !IsGestureTime(value)) {
        return false;
    }
    milliseconds = value;
    return true;
}

std::wstring SeenGestureText(CSettingsProgram& program, WPARAM button, LPARAM gesture) {
    if (button < 1 || button > static_cast<WPARAM>(textkey::kButtonCount) || gesture < 0 ||
        gesture >= static_cast<LPARAM>(kGestureCount)) {
        return std::wstring();
    }
    const wchar_t* const gestureKeys[kGestureCount] = {textkey::kTimingSeenPress, textkey::kTimingSeenLong,
                                                       textkey::kTimingSeenDouble};
    // Composed from the language's words and the number, never through a format of the file's.
    return program.Text(textkey::kTimingSeenButton) + L" " + std::to_wstring(button) + L": " +
           program.Text(gestureKeys[gesture]);
}

namespace {

const ItemText kTimingTexts[] = {
    {IDC_TIMING_EXPLANATION, textkey::kTimingExplanation},
    {IDC_TIMING_LONG_LABEL, textkey::kTimingLongLabel},
    {IDC_TIMING_LONG_UNIT, textkey::kTimingUnit},
    {IDC_TIMING_DOUBLE_LABEL, textkey::kTimingDoubleLabel},
    {IDC_TIMING_DOUBLE_UNIT, textkey::kTimingUnit},
    {IDC_TIMING_DEFAULT, textkey::kTimingDefault},
    {IDC_TIMING_TRY_LABEL, textkey::kTimingTryLabel},
    {IDC_TIMING_HINT, textkey::kTimingHint},
    {IDOK, textkey::kOk},
    {IDCANCEL, textkey::kCancel},
};

}  // namespace

BOOL CTimingDialog::OnInitDialog() {
    HWND dialog = GetWindow();
    SetWindowTextW(dialog, m_program.Text(textkey::kTimingCaption).c_str());
    m_program.SetItemTexts(dialog, kTimingTexts);
    ShowTimings(m_timings);

    m_watchMessage = RegisterWindowMessageW(kGestureWatchMessage);
    m_seenMessage = RegisterWindowMessageW(kGestureSeenMessage);
    // An elevated settings program would never get the unelevated agent's posts: the system drops
    // messages from a lower integrity level unless the window lets them in. They carry two numbers,
    // which ShowSeen checks whoever posted them.
    if (m_seenMessage) {
        ChangeWindowMessageFilterEx(dialog, m_seenMessage, MSGFLT_ALLOW, nullptr);
    }
    m_agent = m_watchMessage && m_seenMessage ? FindAgentWindow() : nullptr;
    m_watcher = dialog;
    // Posted, not sent: a busy or hung agent must not hold up the dialog.
    if (m_agent && !PostMessageW(m_agent, m_watchMessage, reinterpret_cast<WPARAM>(dialog), 1)) {
        m_agent = nullptr;
    }
    m_program.SetItemText(dialog, IDC_TIMING_TRY, m_agent ? textkey::kTimingTryPrompt : textkey::kTimingNoAgent);

    CenterWindowOver(GetParent(dialog), dialog, 1);
    SetFocus(GetItem(IDC_TIMING_LONG));
    SendMessageW(GetItem(IDC_TIMING_LONG), EM_SETSEL, 0, -1);
    return FALSE;
}

HWND CTimingDialog::FindAgentWindow() { return FindWindowW(agentfacts::kWindowClassName, nullptr); }

void CTimingDialog::OnDestroy() { StopWatch(); }

void CTimingDialog::StopWatch() {
    if (m_agent) {
        PostMessageW(m_agent, m_watchMessage, reinterpret_cast<WPARAM>(m_watcher), 0);
        m_agent = nullptr;
    }
}

void CTimingDialog::ShowTimings(const GestureTimings& timings) {
    SetDlgItemTextW(GetWindow(), IDC_TIMING_LONG, std::to_wstring(timings.longPressMs).c_str());
    SetDlgItemTextW(GetWindow(), IDC_TIMING_DOUBLE, std::to_wstring(timings.doublePressMs).c_str());
}

BOOL CTimingDialog::OnCommand(int id, int code, HWND control) {
    if (id == IDC_TIMING_DEFAULT) {
        if (code == BN_CLICKED) {
            ShowTimings(GestureTimings());
        }
        return TRUE;
    }
    return CDialog::OnCommand(id, code, control);
}

BOOL CTimingDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_seenMessage && message == m_seenMessage) {
        ShowSeen(wParam, lParam);
        return TRUE;
    }
    return CDialog::OnMessage(message, wParam, lParam);
}

void CTimingDialog::ShowSeen(WPARAM button, LPARAM gesture) {
    const std::wstring line = SeenGestureText(m_program, button, gesture);
    if (line.empty()) {
        return;
    }
    m_tried.push_front(line);
    if (m_tried.size() > kTriedLines) {
        m_tried.pop_back();
    }
    std::wstring text;
    for (const std::wstring& tried : m_tried) {
        text += (text.empty() ? L"" : L"\r\n") + tried;
    }
    SetDlgItemTextW(GetWindow(), IDC_TIMING_TRY, text.c_str());
}

bool CTimingDialog::ReadField(int id, DWORD& milliseconds) {
    HWND field = GetItem(id);
    if (ParseGestureTime(WindowText(field), milliseconds)) {
        return true;
    }
    // The range from the numbers themselves, after the language's sentence: no text of the file is
    // used as a format.
    const std::wstring message = m_program.Text(textkey::kTimingRange) + L"\r\n\r\n" +
                                 std::to_wstring(kMinGestureTimeMs) + L" \u2013 " +
                                 std::to_wstring(kMaxGestureTimeMs) + L" " + m_program.Text(textkey::kTimingUnit);
    ShowMessageText(m_program, GetWindow(), message, MB_OK | MB_ICONINFORMATION);
    SetFocus(field);
    SendMessageW(field, EM_SETSEL, 0, -1);
    return false;
}

void CTimingDialog::OnOk() {
    GestureTimings typed;
    if (!ReadField(IDC_TIMING_LONG, typed.longPressMs) || !ReadField(IDC_TIMING_DOUBLE, typed.doublePressMs)) {
        return;
    }
    m_timings = typed;
    End(IDOK);
}

}  // namespace settings
