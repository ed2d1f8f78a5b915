#include "DevicePicture.h"

#include <cstring>

namespace {

CcBitmap g_pictureCache;
CcBitmapFilter g_paintBuffer;
WNDPROC g_previousProc = nullptr;
HINSTANCE g_module = nullptr;
HWND g_dialog = nullptr;

// Copies the cache's rows into the paint buffer; both were made the same size, and nothing is copied
// unless they still are.
void RefreshPaintBuffer() {
    const DWORD bytes = g_paintBuffer.ImageSize();
    if (g_paintBuffer.Bits() && g_pictureCache.Bits() && bytes != 0 && g_pictureCache.ImageSize() == bytes) {
        memcpy(g_paintBuffer.Bits(), g_pictureCache.Bits(), bytes);
    }
}

}  // namespace

int SetUpDevicePicture(HINSTANCE module, HWND dialog, int controlId, int bitmapId) {
    HWND control = GetDlgItem(dialog, controlId);
    if (!control) {
        return 1;
    }
    g_module = module;
    g_dialog = dialog;
    // Whatever an earlier dialog left is dropped: without a new picture the control paints nothing.
    g_pictureCache.Free();
    g_pictureCache.Release();
    g_paintBuffer.Free();
    g_paintBuffer.Release();
    g_previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DevicePictureProc)));

    HBITMAP loaded = static_cast<HBITMAP>(
        LoadImageW(module, MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0, LR_LOADTRANSPARENT));
    if (!loaded) {
        return 1;
    }
    BITMAP size = {};
    GetObjectW(loaded, sizeof size, &size);
    RECT client = {};
    GetClientRect(control, &client);
    const LONG width = client.right - client.left;
    const LONG height = client.bottom - client.top;

    CcBitmap source;
    if (width > 0 && height > 0 && source.CreateFromBitmapHandle(loaded, size.bmWidth, size.bmHeight) &&
        g_pictureCache.CreateDrawable(width, height)) {
        StretchDIBits(g_pictureCache.DeviceContext(), 0, 0, width, height, 0, 0, source.InfoHeader()->biWidth,
                      source.InfoHeader()->biHeight, source.Bits(), reinterpret_cast<BITMAPINFO*>(source.InfoHeader()),
                      DIB_RGB_COLORS, SRCCOPY);
        // GDI may still hold the stretch in its batch; the rows are read directly from here on.
        GdiFlush();
        if (g_paintBuffer.CreateDrawable(g_pictureCache.InfoHeader()->biWidth, g_pictureCache.InfoHeader()->biHeight)) {
            RefreshPaintBuffer();
        }
    }
    DeleteObject(loaded);
    return 1;
}

void RestoreDevicePicture(HWND dialog, int controlId) {
    HWND control = GetDlgItem(dialog, controlId);
    if (control && g_previousProc) {
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previousProc));
    }
    g_previousProc = nullptr;
    g_dialog = nullptr;
}

LRESULT CALLBACK DevicePictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC target = BeginPaint(window, &paint);
        if (g_module && g_dialog && target && g_paintBuffer.DeviceContext()) {
            RefreshPaintBuffer();
            // The whole picture on every paint, whatever the update region; the control's text is never
            // drawn.
            BitBlt(target, 0, 0, g_paintBuffer.InfoHeader()->biWidth, g_paintBuffer.InfoHeader()->biHeight,
                   g_paintBuffer.DeviceContext(), 0, 0, SRCCOPY);
        }
        EndPaint(window, &paint);
        return 0;
    }
    if (!g_previousProc) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return CallWindowProcW(g_previousProc, window, message, wParam, lParam);
}

const CcBitmap& GetDevicePictureCache() { return g_pictureCache; }

const CcBitmapFilter& GetDevicePicturePaintBuffer() { return g_paintBuffer; }
