#pragma once

#include <windows.h>

#include "CcMemory.h"

// The picture of the device in the middle of the main dialog: bitmap resource 131 stretched once to the
// client size of control 999 and painted from there by a replacement window procedure of that control.
// The picture never changes afterwards.

// Replaces the window procedure of control `controlId` of `dialog`, and scales the bitmap resource
// `bitmapId` of `module` into the picture cache at the control's client size. Always 1; without the
// resource or without a client area the control paints nothing.
int SetUpDevicePicture(HINSTANCE module, HWND dialog, int controlId, int bitmapId);
// Gives the control its previous window procedure back (the main dialog does so at WM_DESTROY).
void RestoreDevicePicture(HWND dialog, int controlId);

// Paints the paint buffer over the whole control on WM_PAINT; every other message goes to the previous
// procedure.
LRESULT CALLBACK DevicePictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The process-wide images: the scaled picture, and the buffer refreshed from it before every paint.
const CcBitmap& GetDevicePictureCache();
const CcBitmapFilter& GetDevicePicturePaintBuffer();
