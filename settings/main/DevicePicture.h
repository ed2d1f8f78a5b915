#pragma once

#include <windows.h>

#include "CcMemory.h"

// The picture of the device in the middle of the main dialog: bitmap resource 131 stretched once to the
// client size of control 999 and painted from there by a subclass procedure of that control. The picture
// never changes afterwards.

// What a subclassed picture control paints from: the control's subclass reference data, owned by the
// dialog that shows the control.
struct DevicePicture {
    DevicePicture() = default;
    DevicePicture(const DevicePicture&) = delete;
    DevicePicture& operator=(const DevicePicture&) = delete;
    // A control still subclassed lets go of the picture first.
    ~DevicePicture();

    // The control while it is subclassed, else null.
    HWND Control = nullptr;
    // The size of the bitmap the picture was made from (0 without a picture).
    LONG SourceWidth = 0;
    LONG SourceHeight = 0;
    // The bitmap scaled to the control's client size, made once.
    CcBitmap Cache;
    // The buffer refreshed from the cache before every paint.
    CcBitmapFilter PaintBuffer;
};

// Subclasses control `controlId` of `dialog` with `picture` as its data, and scales the bitmap resource
// `bitmapId` of `module` into `picture` at the control's client size (whatever `picture` held before is
// dropped). Always 1; without the resource or without a client area the control paints nothing.
// `largeBitmapId`, when given, is the same drawing at a larger size: it is taken instead whenever the
// control is larger than `bitmapId`'s bitmap (at a display scale above 100 %) and reduced to the
// control's size, so the picture is never an enlarged, blurred image.
int SetUpDevicePicture(HINSTANCE module, HWND dialog, int controlId, int bitmapId, DevicePicture& picture,
                       int largeBitmapId = 0);
// Removes the subclass of `picture`'s control (the main dialog does so at WM_DESTROY; a control destroyed
// first removes it itself). The picture stays with its owner.
void RestoreDevicePicture(DevicePicture& picture);

// WM_PAINT of the picture's control: the paint buffer (refreshed from the cache) over the whole control;
// nothing more without a picture.
void PaintDevicePicture(HWND window, DevicePicture* picture);
// The control's subclass procedure: WM_PAINT to PaintDevicePicture; every other message goes on to the
// control's own procedure.
LRESULT CALLBACK DevicePictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR data);
