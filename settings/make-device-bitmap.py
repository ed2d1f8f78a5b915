#!/usr/bin/env python3
"""Draws the device picture of the settings program's main dialog: the notebook's touch panel seen from
the front, on a grey ground, with its five buttons: three white squares one above the other near the left
edge (buttons 1 to 3) and two near the right edge at the height of the lower two left ones (buttons 4 and
5), and a small mark in the top right corner.

Writes an uncompressed 24-bit Windows bitmap of 193 by 90 pixels (rows bottom-up, padded to 580 bytes).
The squares sit where the dialog's push buttons point at once the picture is stretched over its control:
the control spans dialog units 59 to 115 vertically, the push buttons' middles lie at 78, 93 and 108.
With SCALE the same drawing is made SCALE times as wide and high (every line SCALE pixels thick): the
source that display scales above 100 % reduce to their control's size instead of enlarging the small one.

    make-device-bitmap.py OUTPUT.bmp [SCALE]
"""
import struct
import sys

WIDTH, HEIGHT = 193, 90

GROUND = (0xC8, 0xC8, 0xC8)
CASE = (0x4A, 0x52, 0x5C)
CASE_EDGE = (0x2A, 0x30, 0x38)
PANEL = (0x1E, 0x3A, 0x5F)
PANEL_GLARE = (0x2E, 0x55, 0x86)
BUTTON = (0xFF, 0xFF, 0xFF)
BUTTON_EDGE = (0x90, 0x98, 0xA0)
MARK = (0x6F, 0xD0, 0x6F)

# Button squares: (left, top) of each 13 by 13 square, buttons 1 to 5.
SQUARE = 13
BUTTON_SQUARES = [(7, 24), (7, 48), (7, 71), (173, 48), (173, 71)]


def main() -> None:
    if len(sys.argv) not in (2, 3) or (len(sys.argv) == 3 and not sys.argv[2].isdigit()):
        sys.exit("usage: make-device-bitmap.py OUTPUT.bmp [SCALE]")
    scale = int(sys.argv[2]) if len(sys.argv) == 3 else 1
    if scale < 1:
        sys.exit("make-device-bitmap.py: SCALE is 1 or more")
    width, height = WIDTH * scale, HEIGHT * scale
    pixels = [[GROUND for _ in range(width)] for _ in range(height)]

    def fill(left, top, right, bottom, colour):
        """Fills the rectangle [left, right) x [top, bottom) of the drawing, clipped to the picture."""
        for y in range(max(top * scale, 0), min(bottom * scale, height)):
            row = pixels[y]
            for x in range(max(left * scale, 0), min(right * scale, width)):
                row[x] = colour

    def frame(left, top, right, bottom, colour):
        fill(left, top, right, top + 1, colour)
        fill(left, bottom - 1, right, bottom, colour)
        fill(left, top, left + 1, bottom, colour)
        fill(right - 1, top, right, bottom, colour)

    # The case, with its corners cut to look rounded.
    fill(2, 3, WIDTH - 2, HEIGHT - 3, CASE)
    fill(3, 2, WIDTH - 3, HEIGHT - 2, CASE)
    frame(2, 3, WIDTH - 2, HEIGHT - 3, CASE_EDGE)
    fill(3, 2, WIDTH - 3, 3, CASE_EDGE)
    fill(3, HEIGHT - 3, WIDTH - 3, HEIGHT - 2, CASE_EDGE)
    # The touch panel between the two button columns, with a little glare along its top.
    fill(28, 10, WIDTH - 28, HEIGHT - 10, PANEL)
    frame(27, 9, WIDTH - 27, HEIGHT - 9, CASE_EDGE)
    fill(30, 12, WIDTH - 30, 15, PANEL_GLARE)
    # The buttons.
    for left, top in BUTTON_SQUARES:
        fill(left, top, left + SQUARE, top + SQUARE, BUTTON)
        frame(left, top, left + SQUARE, top + SQUARE, BUTTON_EDGE)
    # The mark in the top right corner (the power light).
    fill(WIDTH - 17, 7, WIDTH - 11, 13, MARK)

    row_size = ((24 * width + 31) // 32) * 4
    image_size = row_size * height
    data = bytearray()
    data += struct.pack("<2sIHHI", b"BM", 14 + 40 + image_size, 0, 0, 14 + 40)
    data += struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, image_size, 2835 * scale, 2835 * scale, 0, 0)
    for y in range(height - 1, -1, -1):  # bottom row first
        row = bytearray()
        for red, green, blue in pixels[y]:
            row += bytes((blue, green, red))
        row += bytes(row_size - len(row))
        data += row
    with open(sys.argv[1], "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()
