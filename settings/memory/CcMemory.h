#pragma once

#include <windows.h>

#include "CcHandles.h"

// Raw memory blocks and device-independent bitmaps. The settings program uses them for its device
// picture: a bitmap resource copied into a 24-bit image, 24-bit drawing surfaces and row copies between
// them. Nothing here throws; failures are reported by the result and by the last status code.

// Last status codes of a CcMemory and its descendants.
enum CcMemoryStatus : DWORD {
    kCcStatusOk = 0x20000000,
    kCcStatusAllocationFailed = 0x20000001,
    kCcStatusParseFailed = 0x20000002,
    kCcStatusSectionFailed = 0x20000005,
    kCcStatusContextFailed = 0x20000006,
    kCcStatusCopyFailed = 0x20000007,
};

// How Allocate obtains a block.
enum CcAllocKind : DWORD {
    kCcAllocAutomatic = 0,  // a private heap up to kCcHeapLimit bytes, virtual memory above
    kCcAllocHeap = 1,
    kCcAllocVirtual = 2,
    kCcAllocMapping = 3,  // a file mapping backed by the paging file
};
inline constexpr DWORD kCcHeapLimit = 0x200000;  // 2 MiB, still taken from a heap

struct CcAllocOptions {
    DWORD Kind;
    const wchar_t* MappingName;  // kCcAllocMapping only; null for an unnamed mapping
};
// What every allocation of this library uses.
extern const CcAllocOptions kCcDefaultAllocOptions;

// Load and Save options.
inline constexpr DWORD kCcMemoryWithHeader = 0x1;  // an 8-byte header: "MEMC" and the block's length
inline constexpr DWORD kCcMemoryMagic = 0x434D454D;

// One block of memory that remembers how it was obtained, so that it can give it back the same way.
class CcMemory {
public:
    CcMemory() = default;
    CcMemory(const CcMemory&) = delete;
    CcMemory& operator=(const CcMemory&) = delete;
    virtual ~CcMemory();

    // Obtains a block of `size` bytes (`options` null: the default) and records that size, or the size
    // the system reports for a named mapping that existed before. Null, with the status
    // kCcStatusAllocationFailed, on failure; what the object held before is not released.
    void* Allocate(const CcAllocOptions* options, DWORD size);
    // Gives the block back as it was obtained and empties the object; the status is kCcStatusOk again.
    void Release();
    // The size of the obtained block as the system reports it (at least the size asked for); 0 without one.
    SIZE_T QuerySize() const;

    // Moves the block to and from an open file at its current position, with the 8-byte header when
    // `options` has kCcMemoryWithHeader. Without the header Load takes the rest of the file. 1 or 0.
    virtual int Load(HANDLE file, DWORD options);
    virtual int Save(HANDLE file, DWORD options);

    BYTE* GetBlock() const { return m_block; }
    DWORD GetSize() const { return m_size; }
    DWORD GetStatus() const { return m_status; }
    int GetExisted() const { return m_existed; }
    HANDLE GetHeap() const { return m_heap.Get(); }
    HANDLE GetMapping() const { return m_mapping.Get(); }

protected:
    void SetRecordedSize(DWORD size) { m_size = size; }
    void SetStatus(DWORD status) { m_status = status; }

private:
    BYTE* m_block = nullptr;
    DWORD m_size = 0;
    DWORD m_status = kCcStatusOk;
    int m_existed = 0;
    // What the block came from, at most one of them: a heap of its own, a view of a mapping, or pages.
    CcPrivateHeap m_heap;
    CcScopedHandle m_mapping;
    CcMappedView m_view;
    CcVirtualMemory m_pages;
};

// Sizes that every bitmap operation agrees on.
// Bytes of one pixel row, padded to four bytes (32-bit arithmetic, as in the file format).
DWORD CcBitmapRowSize(DWORD bitCount, DWORD width);
// 2, 16 or 256 colours for 1, 4 and 8 bits; 0 for every other bit count.
DWORD CcBitmapColorCount(DWORD bitCount);
// The low 16 bits of biClrUsed when set, else the colour count of biBitCount.
DWORD CcBitmapColorCount(const BITMAPINFOHEADER& header);
// 12 when the header is a 40-byte BI_BITFIELDS header, else 0.
DWORD CcBitmapMaskBytes(const BITMAPINFOHEADER& header);
// Row size x biHeight when biBitCount is set, else biSizeImage.
DWORD CcBitmapImageSize(const BITMAPINFOHEADER& header);
// 14 + biSize + mask bytes + 4 x colours + image size.
DWORD CcBitmapFileSize(const BITMAPINFOHEADER& header);

// Write part mask bits.
inline constexpr DWORD kCcBitmapFileHeaderPart = 0x01;
inline constexpr DWORD kCcBitmapInfoHeaderPart = 0x02;
inline constexpr DWORD kCcBitmapMasksPart = 0x04;
inline constexpr DWORD kCcBitmapColorTablePart = 0x08;
inline constexpr DWORD kCcBitmapPixelsPart = 0x10;

// A complete bitmap file image (file header, info header, masks, colour table, rows) in the block, and
// on request a drawing surface for it: a DIB section selected into a memory device context.
class CcBitmap : public CcMemory {
public:
    CcBitmap() = default;
    ~CcBitmap() override;

    // A 24-bit image of width x height whose pixels live in a DIB section selected into a memory device
    // context; the block keeps only the headers (and one row), the file header states the full size.
    int CreateDrawable(LONG width, LONG height);
    // A blank image in the block, without a section. 16 and 32 bits get BI_BITFIELDS masks.
    int CreateBlank(WORD bitCount, LONG width, LONG height);
    // A 24-bit bottom-up copy of the bitmap's pixels in the block. Keeps the image when only the pixel
    // copy fails.
    int CreateFromBitmapHandle(HBITMAP bitmap, LONG width, LONG height);

    // Sets the part pointers and the palette after checking the image that starts at `image`, which
    // must lie in the block.
    virtual int Parse(BYTE* image);
    // Forgets every part pointer and handle without freeing anything.
    virtual void Reset();
    // Deletes the palette and the section, then Reset; the block stays.
    virtual void Free();
    // Selects the previous object back, deletes the section and the device context.
    virtual void FreeSection();

    // The address of each part, from the part before it.
    virtual BITMAPFILEHEADER* GetFileHeader(BYTE* image);
    virtual BITMAPINFOHEADER* GetInfoHeader(BITMAPFILEHEADER* fileHeader);
    virtual RGBQUAD* GetColorTable(BITMAPINFOHEADER* infoHeader);
    virtual DWORD* GetMasks(BITMAPINFOHEADER* infoHeader);
    virtual BYTE* GetBits(BITMAPFILEHEADER* fileHeader);

    // Writes the parts chosen by the mask (kCcBitmap...Part), in file order. 1 when every part was
    // written whole.
    int Save(HANDLE file, DWORD partMask) override;
    int Write(HANDLE file, DWORD partMask) { return CcBitmap::Save(file, partMask); }

    BITMAPFILEHEADER* FileHeader() const { return m_fileHeader; }
    BITMAPINFOHEADER* InfoHeader() const { return m_infoHeader; }
    DWORD* Masks() const { return m_masks; }
    RGBQUAD* ColorTable() const { return m_colorTable; }
    BYTE* Bits() const { return m_bits; }
    HPALETTE Palette() const { return m_palette.Get(); }
    HBITMAP Section() const { return m_section.Get(); }
    HDC DeviceContext() const { return m_deviceContext.Get(); }
    // Bytes of pixel rows that the info header describes; 0 without an image.
    DWORD ImageSize() const { return m_infoHeader ? CcBitmapImageSize(*m_infoHeader) : 0; }

private:
    // Free, then a new block of `total` bytes (plus the spare byte) with its 40-byte info header and
    // file header filled for an uncompressed or bit-field image. Null on failure.
    BYTE* NewImage(WORD bitCount, LONG width, LONG height, DWORD total, DWORD maskBytes);
    // True when [address, address + bytes) lies inside the recorded block.
    bool InBlock(const void* address, DWORD bytes) const;
    void DeletePalette();

    BITMAPFILEHEADER* m_fileHeader = nullptr;
    BITMAPINFOHEADER* m_infoHeader = nullptr;
    DWORD* m_masks = nullptr;
    RGBQUAD* m_colorTable = nullptr;
    BYTE* m_bits = nullptr;
    CcPaletteHandle m_palette;
    CcBitmapHandle m_section;
    HGDIOBJ m_previousObject = nullptr;  // the context's own bitmap, borrowed until it is selected back
    CcMemoryDC m_deviceContext = CcMemoryDC::Adopting(nullptr);
};

// The same bitmap under another type: the device picture's paint buffer.
class CcBitmapFilter : public CcBitmap {
public:
    CcBitmapFilter() = default;
    ~CcBitmapFilter() override;
    void Free() override;
};
