// The per-monitor scale functions of Windows 10, which Wine has; the programs look them up at run time.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00

#include "DpiLayout.h"
#include "TestSupport.h"

#include <algorithm>

#include "resource.h"

namespace dpilayout {

namespace {

// The children shown with the dialog: by their own style, since a dialog made for a test may itself be
// hidden (IsWindowVisible would then say no for every child).
std::vector<HWND> VisibleChildren(HWND dialog) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) {
            children.push_back(child);
        }
    }
    return children;
}

std::wstring Describe(HWND control) {
    return L"control " + std::to_wstring(GetDlgCtrlID(control)) + L" (" + testsupport::ClassNameOf(control) + L") \"" +
           testsupport::WindowTextOf(control) + L"\"";
}

// How a control lays out its text: the DrawText format and the room left for the text in its client area.
struct TextLayout {
    bool measured = false;
    UINT format = 0;
    RECT room = {};
    bool checkWidth = true;
};

TextLayout LayoutOf(HWND control, HDC dc) {
    TextLayout layout;
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    GetClientRect(control, &layout.room);
    const UINT dpi = GetDpiForWindow(control);
    const std::wstring name = testsupport::ClassNameOf(control);
    if (lstrcmpiW(name.c_str(), L"Static") == 0) {
        // The device picture is a static whose text is never drawn.
        if (GetDlgCtrlID(control) == IDC_DEVICE_PICTURE) {
            return layout;
        }
        const LONG type = style & SS_TYPEMASK;
        if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP &&
            type != SS_SIMPLE) {
            return layout;
        }
        layout.measured = true;
        layout.format = DT_EXPANDTABS;
        if (type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE) {
            layout.format |= DT_WORDBREAK;
        }
        if (type == SS_SIMPLE || (style & SS_CENTERIMAGE)) {
            // Centred vertically: one line, as the static draws it.
            layout.format |= DT_SINGLELINE;
        }
        if (style & SS_NOPREFIX) {
            layout.format |= DT_NOPREFIX;
        }
        if (style & SS_EDITCONTROL) {
            layout.format |= DT_EDITCONTROL;
        }
        if (style & SS_ELLIPSISMASK) {
            // Cut with "..." on purpose (a button's explanation may be long): one line that must be whole
            // in height.
            layout.format = (layout.format & ~DT_WORDBREAK) | DT_SINGLELINE;
            layout.checkWidth = false;
        }
        return layout;
    }
    if (lstrcmpiW(name.c_str(), L"Button") != 0) {
        return layout;
    }
    const LONG type = style & BS_TYPEMASK;
    layout.format = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
        // The frame and the focus rectangle take a few pixels on every side.
        const int edge = MulDiv(3, static_cast<int>(dpi), 96);
        InflateRect(&layout.room, -edge, -edge);
        layout.measured = true;
    } else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
               type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
        // The box, then a gap of half a digit's width, then the text.
        SIZE digit = {};
        GetTextExtentPoint32W(dc, L"0", 1, &digit);
        layout.room.left += GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi) + digit.cx / 2;
        layout.measured = true;
    }
    return layout;
}

}  // namespace

std::string Utf8(const std::wstring& text) {
    if (text.empty()) {
        return std::string();
    }
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                          nullptr);
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], bytes, nullptr, nullptr);
    return out;
}

std::vector<std::wstring> TextsThatDoNotFit(HWND dialog, std::vector<int>* measured) {
    std::vector<std::wstring> problems;
    for (HWND control : VisibleChildren(dialog)) {
        const std::wstring text = testsupport::WindowTextOf(control);
        if (text.empty()) {
            continue;
        }
        HDC dc = GetDC(control);
        HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0));
        HGDIOBJ previous = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
        const TextLayout layout = LayoutOf(control, dc);
        if (layout.measured) {
            if (measured) {
                measured->push_back(GetDlgCtrlID(control));
            }
            const int roomWidth = layout.room.right - layout.room.left;
            const int roomHeight = layout.room.bottom - layout.room.top;
            RECT need = {0, 0, roomWidth, 0};
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &need, layout.format | DT_CALCRECT);
            const bool wide = layout.checkWidth && need.right - need.left > roomWidth;
            const bool tall = need.bottom - need.top > roomHeight;
            if (wide || tall) {
                problems.push_back(Describe(control) + L": room " + std::to_wstring(roomWidth) + L" x " +
                                   std::to_wstring(roomHeight) + L", needs " + std::to_wstring(need.right - need.left) +
                                   L" x " + std::to_wstring(need.bottom - need.top));
            }
        }
        SelectObject(dc, previous);
        ReleaseDC(control, dc);
    }
    return problems;
}

std::vector<std::wstring> OverlappingControls(HWND dialog) {
    std::vector<std::wstring> problems;
    const std::vector<HWND> children = VisibleChildren(dialog);
    for (size_t i = 0; i < children.size(); ++i) {
        for (size_t j = i + 1; j < children.size(); ++j) {
            RECT a = {};
            RECT b = {};
            RECT both = {};
            GetWindowRect(children[i], &a);
            GetWindowRect(children[j], &b);
            if (IntersectRect(&both, &a, &b)) {
                problems.push_back(Describe(children[i]) + L" overlaps " + Describe(children[j]));
            }
        }
    }
    return problems;
}

std::vector<std::wstring> ButtonsAwayFromTheirSquares(HWND mainDialog) {
    // The drawing's squares (settings/make-device-bitmap.py): 13 by 13 units of a 193 by 90 drawing, at any
    // size the picture is drawn at.
    struct Square {
        int button;
        int id;
        int left, top;
        bool leftSide;
    };
    const Square squares[] = {{1, IDC_BUTTON1, 7, 24, true},
                              {2, IDC_BUTTON2, 7, 48, true},
                              {3, IDC_BUTTON3, 7, 71, true},
                              {4, IDC_BUTTON4, 173, 48, false},
                              {5, IDC_BUTTON5, 173, 71, false}};
    constexpr int kSide = 13;
    constexpr int kDrawingHeight = 90;
    std::vector<std::wstring> problems;
    HWND picture = GetDlgItem(mainDialog, IDC_DEVICE_PICTURE);
    RECT area = {};
    GetClientRect(picture, &area);
    MapWindowPoints(picture, nullptr, reinterpret_cast<POINT*>(&area), 2);
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    for (const Square& square : squares) {
        RECT button = {};
        GetWindowRect(GetDlgItem(mainDialog, square.id), &button);
        const int middle = (button.top + button.bottom) / 2;
        const int top = area.top + MulDiv(square.top, height, kDrawingHeight);
        const int bottom = area.top + MulDiv(square.top + kSide, height, kDrawingHeight);
        const int halfWidth = (button.right - button.left) / 2;
        const int gap = square.leftSide ? area.left - button.right : button.left - area.right;
        const bool beside = middle >= top && middle <= bottom && gap >= 0 && gap < halfWidth;
        if (!beside) {
            problems.push_back(L"button " + std::to_wstring(square.button) + L": middle at " + std::to_wstring(middle) +
                               L", square's rows " + std::to_wstring(top) + L" to " + std::to_wstring(bottom) +
                               L", gap to the picture " + std::to_wstring(gap) + L" (picture " +
                               std::to_wstring(width) + L" x " + std::to_wstring(height) + L")");
        }
    }
    return problems;
}

}  // namespace dpilayout
