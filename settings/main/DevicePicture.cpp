#include "DevicePicture.h"

#include <commctrl.h>

#include <cstring>

#include "CcHandles.h"

namespace {

constexpr UINT_PTR kDevicePictureSubclass = 1;

// Copies the cache's rows into the paint buffer; both were made the same size, and nothing is copied
// unless they still are.
void RefreshPaintBuffer(DevicePicture& picture) {
    const DWORD bytes = picture.PaintBuffer.ImageSize();
    if (picture.PaintBuffer.Bits() && picture.Cache.Bits() && bytes != 0 && picture.Cache.ImageSize() == bytes) {
        memcpy(picture.PaintBuffer.Bits(), picture.Cache.Bits(), bytes);
    }
}

HBITMAP LoadPicture(HINSTANCE module, int bitmapId) {
    return static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0, LR_LOADTRANSPARENT));
}

// Scales the bitmap resource into `picture` at `control`'s client size; leaves it empty when either is
// missing. A control larger than the bitmap takes the large drawing, when there is one, reduced.
void MakePicture(HINSTANCE module, HWND control, int bitmapId, int largeBitmapId, DevicePicture& picture) {
    CcBitmapHandle loaded(LoadPicture(module, bitmapId));
    if (!loaded) {
        return;
    }
    BITMAP size = {};
    GetObjectW(loaded.Get(), sizeof size, &size);
    RECT client = {};
    GetClientRect(control, &client);
    const LONG width = client.right - client.left;
    const LONG height = client.bottom - client.top;
    bool reduce = false;
    if (largeBitmapId != 0 && (width > size.bmWidth || height > size.bmHeight)) {
        CcBitmapHandle large(LoadPicture(module, largeBitmapId));
        BITMAP largeSize = {};
        if (large && GetObjectW(large.Get(), sizeof largeSize, &largeSize) && largeSize.bmWidth > size.bmWidth) {
            loaded.Reset(large.Detach());
            size = largeSize;
            reduce = true;
        }
    }

    CcBitmap source;
    if (width > 0 && height > 0 && source.CreateFromBitmapHandle(loaded.Get(), size.bmWidth, size.bmHeight) &&
        picture.Cache.CreateDrawable(width, height)) {
        picture.SourceWidth = size.bmWidth;
        picture.SourceHeight = size.bmHeight;
        if (reduce) {
            // Averaged, not every n-th pixel dropped: the thin edges of the drawing stay.
            SetStretchBltMode(picture.Cache.DeviceContext(), HALFTONE);
            SetBrushOrgEx(picture.Cache.DeviceContext(), 0, 0, nullptr);
        }
        StretchDIBits(picture.Cache.DeviceContext(), 0, 0, width, height, 0, 0, source.InfoHeader()->biWidth,
                      source.InfoHeader()->biHeight, source.Bits(), reinterpret_cast<BITMAPINFO*>(source.InfoHeader()),
                      DIB_RGB_COLORS, SRCCOPY);
        // GDI may still hold the stretch in its batch; the rows are read directly from here on.
        GdiFlush();
        if (picture.PaintBuffer.CreateDrawable(picture.Cache.InfoHeader()->biWidth,
                                               picture.Cache.InfoHeader()->biHeight)) {
            RefreshPaintBuffer(picture);
        }
    }
}

}  // namespace

int SetUpDevicePicture(HINSTANCE module, HWND dialog, int controlId, int bitmapId, DevicePicture& picture,
                       int largeBitmapId) {
    RestoreDevicePicture(picture);
    picture.SourceWidth = picture.SourceHeight = 0;
    // Whatever an earlier set-up left is dropped: without a new picture the control paints nothing.
    picture.Cache.Free();
    picture.Cache.Release();
    picture.PaintBuffer.Free();
    picture.PaintBuffer.Release();
    HWND control = GetDlgItem(dialog, controlId);
    if (!control) {
        return 1;
    }
    if (SetWindowSubclass(control, DevicePictureProc, kDevicePictureSubclass, reinterpret_cast<DWORD_PTR>(&picture))) {
        picture.Control = control;
    }
    MakePicture(module, control, bitmapId, largeBitmapId, picture);
    return 1;
}

DevicePicture::~DevicePicture() { RestoreDevicePicture(*this); }

void RestoreDevicePicture(DevicePicture& picture) {
    if (picture.Control) {
        RemoveWindowSubclass(picture.Control, DevicePictureProc, kDevicePictureSubclass);
        picture.Control = nullptr;
    }
}

void PaintDevicePicture(HWND window, DevicePicture* picture) {
    PAINTSTRUCT paint;
    HDC target = BeginPaint(window, &paint);
    if (picture && target && picture->PaintBuffer.DeviceContext()) {
        RefreshPaintBuffer(*picture);
        // The whole picture on every paint, whatever the update region; the control's text is never drawn.
        BitBlt(target, 0, 0, picture->PaintBuffer.InfoHeader()->biWidth, picture->PaintBuffer.InfoHeader()->biHeight,
               picture->PaintBuffer.DeviceContext(), 0, 0, SRCCOPY);
    }
    EndPaint(window, &paint);
}

LRESULT CALLBACK DevicePictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR data) {
    auto* picture = reinterpret_cast<DevicePicture*>(data);
    if (message == WM_PAINT) {
        PaintDevicePicture(window, picture);
        return 0;
    }
    if (message == WM_NCDESTROY && picture) {
        // The control's last message: its owner's picture must not name it afterwards.
        RestoreDevicePicture(*picture);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}
