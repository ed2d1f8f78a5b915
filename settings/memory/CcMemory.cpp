#include "CcMemory.h"

#include "CcHandles.h"

#include <cstring>
#include <utility>

const CcAllocOptions kCcDefaultAllocOptions = {kCcAllocAutomatic, nullptr};

// ---------------------------------------------------------------------------------------------------
// CcMemory

CcMemory::~CcMemory() { Release(); }

void* CcMemory::Allocate(const CcAllocOptions* options, DWORD size) {
    if (!options) {
        options = &kCcDefaultAllocOptions;
    }
    if (size == 0) {
        m_status = kCcStatusAllocationFailed;
        return nullptr;
    }
    m_existed = 0;
    DWORD kind = options->Kind;
    if (kind == kCcAllocAutomatic) {
        kind = size <= kCcHeapLimit ? kCcAllocHeap : kCcAllocVirtual;
    }
    void* block = nullptr;
    switch (kind) {
    case kCcAllocHeap: {
        // A heap of its own, so that Release can drop the block and its bookkeeping in one call.
        CcPrivateHeap heap(HeapCreate(0, size, 0));
        if (heap) {
            block = HeapAlloc(heap.Get(), 0, size);
            if (block) {
                m_heap.Reset(heap.Detach());
            }
        }
        break;
    }
    case kCcAllocVirtual:
        block = VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        m_pages.Reset(block);
        break;
    case kCcAllocMapping: {
        SetLastError(ERROR_SUCCESS);
        CcScopedHandle mapping(
            CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, options->MappingName));
        if (mapping) {
            if (GetLastError() == ERROR_ALREADY_EXISTS) {
                m_existed = 1;
            }
            block = MapViewOfFile(mapping.Get(), FILE_MAP_ALL_ACCESS, 0, 0, 0);
            if (block) {
                m_view.Reset(block);
                m_mapping.Reset(mapping.Detach());
            } else {
                m_existed = 0;
            }
        }
        break;
    }
    default:
        break;
    }
    if (!block) {
        m_status = kCcStatusAllocationFailed;
        return nullptr;
    }
    m_block = static_cast<BYTE*>(block);
    m_size = size;
    if (m_existed) {
        // An existing mapping keeps the size its creator gave it.
        m_size = static_cast<DWORD>(QuerySize());
    }
    return block;
}

void CcMemory::Release() {
    // The heap goes with the block in it; a view is unmapped before its mapping's handle is closed.
    m_heap.Reset();
    m_view.Reset();
    m_mapping.Reset();
    m_pages.Reset();
    m_block = nullptr;
    m_size = 0;
    m_existed = 0;
    m_status = kCcStatusOk;
}

SIZE_T CcMemory::QuerySize() const {
    if (!m_block) {
        return 0;
    }
    if (m_heap) {
        const SIZE_T size = HeapSize(m_heap.Get(), 0, m_block);
        return size == static_cast<SIZE_T>(-1) ? 0 : size;
    }
    MEMORY_BASIC_INFORMATION info = {};
    if (VirtualQuery(m_block, &info, sizeof info) != sizeof info) {
        return 0;
    }
    return info.RegionSize;
}

namespace {

bool WriteAll(HANDLE file, const void* data, DWORD bytes) {
    DWORD written = 0;
    return WriteFile(file, data, bytes, &written, nullptr) && written == bytes;
}

bool ReadAll(HANDLE file, void* data, DWORD bytes) {
    DWORD read = 0;
    return ReadFile(file, data, bytes, &read, nullptr) && read == bytes;
}

}  // namespace

int CcMemory::Load(HANDLE file, DWORD options) {
    DWORD length = 0;
    if (options & kCcMemoryWithHeader) {
        DWORD header[2] = {};
        if (!ReadAll(file, header, sizeof header) || header[0] != kCcMemoryMagic) {
            return 0;
        }
        length = header[1];
    } else {
        LARGE_INTEGER size = {}, position = {}, zero = {};
        if (!GetFileSizeEx(file, &size) || !SetFilePointerEx(file, zero, &position, FILE_CURRENT) ||
            size.QuadPart - position.QuadPart > 0xFFFFFFFFLL || size.QuadPart < position.QuadPart) {
            return 0;
        }
        length = static_cast<DWORD>(size.QuadPart - position.QuadPart);
    }
    Release();
    if (!Allocate(nullptr, length)) {
        return 0;
    }
    if (!ReadAll(file, m_block, length)) {
        Release();
        return 0;
    }
    return 1;
}

int CcMemory::Save(HANDLE file, DWORD options) {
    if (!m_block) {
        return 0;
    }
    if (options & kCcMemoryWithHeader) {
        const DWORD header[2] = {kCcMemoryMagic, m_size};
        if (!WriteAll(file, header, sizeof header)) {
            return 0;
        }
    }
    return WriteAll(file, m_block, m_size) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------------
// Sizes

DWORD CcBitmapRowSize(DWORD bitCount, DWORD width) { return ((bitCount * width + 31) / 32) * 4; }

DWORD CcBitmapColorCount(DWORD bitCount) {
    switch (bitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

DWORD CcBitmapColorCount(const BITMAPINFOHEADER& header) {
    const DWORD used = header.biClrUsed & 0xFFFF;
    return used ? used : CcBitmapColorCount(header.biBitCount);
}

DWORD CcBitmapMaskBytes(const BITMAPINFOHEADER& header) {
    return header.biCompression == BI_BITFIELDS && header.biSize == 40 ? 12 : 0;
}

DWORD CcBitmapImageSize(const BITMAPINFOHEADER& header) {
    if (header.biBitCount == 0) {
        return header.biSizeImage;
    }
    return CcBitmapRowSize(header.biBitCount, static_cast<DWORD>(header.biWidth)) *
           static_cast<DWORD>(header.biHeight);
}

DWORD CcBitmapFileSize(const BITMAPINFOHEADER& header) {
    return 14 + header.biSize + CcBitmapMaskBytes(header) + 4 * CcBitmapColorCount(header) +
           CcBitmapImageSize(header);
}

// ---------------------------------------------------------------------------------------------------
// CcBitmap

namespace {

constexpr WORD kBitmapType = 0x4D42;  // "BM"
constexpr DWORD kFileHeaderBytes = 14;
constexpr DWORD kInfoHeaderBytes = 40;
constexpr DWORD kHeadersBytes = kFileHeaderBytes + kInfoHeaderBytes;
// The block of an image is one byte longer than the image; the recorded size leaves it out.
constexpr DWORD kSpareByte = 1;

// Image bytes of a w x h image at b bits, or false when the image, with `extra` bytes of headers and
// the spare byte, does not fit a 32-bit size: a wrapped size would make a block too small for the rows
// that are later written into it.
bool ImageBytes(WORD bitCount, LONG width, LONG height, DWORD extra, DWORD& image) {
    if (width < 0 || height < 0) {
        return false;
    }
    const unsigned long long row = ((static_cast<unsigned long long>(bitCount) * width + 31) / 32) * 4;
    const unsigned long long bytes = row * static_cast<unsigned long long>(height);
    if (bytes + extra + kSpareByte > 0xFFFFFFFFULL) {
        return false;
    }
    image = static_cast<DWORD>(bytes);
    return true;
}

}  // namespace

CcBitmap::~CcBitmap() {
    DeletePalette();
    FreeSection();
    Reset();
}

void CcBitmap::DeletePalette() {
    m_palette.Reset();
}

void CcBitmap::Reset() {
    m_fileHeader = nullptr;
    m_infoHeader = nullptr;
    m_masks = nullptr;
    m_colorTable = nullptr;
    m_bits = nullptr;
    // Given up, not freed: Free and the destructor have freed them first.
    m_palette.Detach();
    m_section.Detach();
    m_previousObject = nullptr;
    m_deviceContext.Detach();
}

void CcBitmap::Free() {
    DeletePalette();
    FreeSection();
    Reset();
}

void CcBitmap::FreeSection() {
    if (m_section) {
        // A bitmap selected into a context cannot be deleted: the context gets its own one back first.
        if (m_deviceContext) {
            SelectObject(m_deviceContext.Get(), m_previousObject);
        }
        m_section.Reset();
        m_previousObject = nullptr;
    }
    m_deviceContext.Reset();
}

BITMAPFILEHEADER* CcBitmap::GetFileHeader(BYTE* image) { return reinterpret_cast<BITMAPFILEHEADER*>(image); }

BITMAPINFOHEADER* CcBitmap::GetInfoHeader(BITMAPFILEHEADER* fileHeader) {
    return fileHeader ? reinterpret_cast<BITMAPINFOHEADER*>(reinterpret_cast<BYTE*>(fileHeader) + kFileHeaderBytes)
                      : nullptr;
}

RGBQUAD* CcBitmap::GetColorTable(BITMAPINFOHEADER* infoHeader) {
    if (!infoHeader) {
        return nullptr;
    }
    return reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(infoHeader) + infoHeader->biSize +
                                      CcBitmapMaskBytes(*infoHeader));
}

DWORD* CcBitmap::GetMasks(BITMAPINFOHEADER* infoHeader) {
    // Behind a 40-byte header, and at the same place inside the larger headers, which hold their masks.
    return infoHeader ? reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(infoHeader) + kInfoHeaderBytes) : nullptr;
}

BYTE* CcBitmap::GetBits(BITMAPFILEHEADER* fileHeader) {
    return fileHeader ? reinterpret_cast<BYTE*>(fileHeader) + fileHeader->bfOffBits : nullptr;
}

bool CcBitmap::InBlock(const void* address, DWORD bytes) const {
    const BYTE* start = GetBlock();
    const BYTE* at = static_cast<const BYTE*>(address);
    if (!start || !at || at < start) {
        return false;
    }
    const unsigned long long offset = static_cast<unsigned long long>(at - start);
    return offset + bytes <= GetSize() && offset < GetSize();
}

int CcBitmap::Parse(BYTE* image) {
    // Every header is read only once it is known to lie in the block, whatever the image claims.
    BITMAPFILEHEADER* fileHeader = GetFileHeader(image);
    if (!InBlock(fileHeader, kFileHeaderBytes)) {
        return 0;
    }
    BITMAPINFOHEADER* infoHeader = GetInfoHeader(fileHeader);
    if (!InBlock(infoHeader, kInfoHeaderBytes)) {
        return 0;
    }
    RGBQUAD* colorTable = GetColorTable(infoHeader);
    DWORD* masks = GetMasks(infoHeader);
    BYTE* bits = GetBits(fileHeader);
    if (!InBlock(colorTable, 0) || !InBlock(masks, 0) || !InBlock(bits, 0)) {
        return 0;
    }
    if (fileHeader->bfType != kBitmapType || infoHeader->biSize == sizeof(BITMAPCOREHEADER) ||
        infoHeader->biSize < kInfoHeaderBytes || infoHeader->biCompression > BI_BITFIELDS) {
        return 0;
    }
    DeletePalette();
    HPALETTE palette = nullptr;
    const DWORD colors = CcBitmapColorCount(*infoHeader);
    if (reinterpret_cast<BYTE*>(colorTable) != bits && colors != 0) {
        if (!InBlock(colorTable, colors * sizeof(RGBQUAD))) {
            return 0;
        }
        // The palette record lives in a block of its own, given back at once.
        CcMemory record;
        auto* logical = static_cast<LOGPALETTE*>(
            record.Allocate(nullptr, sizeof(LOGPALETTE) + colors * sizeof(PALETTEENTRY)));
        if (logical) {
            logical->palVersion = 0x300;
            logical->palNumEntries = static_cast<WORD>(colors);
            for (DWORD i = 0; i < colors; ++i) {
                logical->palPalEntry[i].peRed = colorTable[i].rgbRed;
                logical->palPalEntry[i].peGreen = colorTable[i].rgbGreen;
                logical->palPalEntry[i].peBlue = colorTable[i].rgbBlue;
                logical->palPalEntry[i].peFlags = 0;
            }
            palette = CreatePalette(logical);
        }
    }
    if ((infoHeader->biCompression == BI_RLE8 || infoHeader->biCompression == BI_RLE4) &&
        infoHeader->biSizeImage == 0) {
        infoHeader->biSizeImage = CcBitmapImageSize(*infoHeader);
    }
    m_fileHeader = fileHeader;
    m_infoHeader = infoHeader;
    m_colorTable = colorTable;
    m_masks = masks;
    m_bits = bits;
    m_palette.Reset(palette);
    return 1;
}

BYTE* CcBitmap::NewImage(WORD bitCount, LONG width, LONG height, DWORD total, DWORD maskBytes) {
    Free();
    Release();
    BYTE* block = static_cast<BYTE*>(Allocate(nullptr, total + kSpareByte));
    if (!block) {
        return nullptr;
    }
    SetRecordedSize(total);
    memset(block, 0, total + kSpareByte);
    auto* info = reinterpret_cast<BITMAPINFOHEADER*>(block + kFileHeaderBytes);
    info->biSize = kInfoHeaderBytes;
    info->biWidth = width;
    info->biHeight = height;
    info->biPlanes = 1;
    info->biBitCount = bitCount;
    info->biCompression = maskBytes ? BI_BITFIELDS : BI_RGB;
    auto* file = reinterpret_cast<BITMAPFILEHEADER*>(block);
    file->bfType = kBitmapType;
    file->bfSize = total;
    file->bfOffBits = kHeadersBytes + maskBytes;
    return block;
}

int CcBitmap::CreateBlank(WORD bitCount, LONG width, LONG height) {
    if (bitCount == 0 || (width == 0 && height == 0)) {
        return 0;
    }
    const DWORD maskBytes = bitCount == 16 || bitCount == 32 ? 12 : 0;
    DWORD image = 0;
    if (!ImageBytes(bitCount, width, height, maskBytes + kHeadersBytes, image)) {
        SetStatus(kCcStatusAllocationFailed);
        return 0;
    }
    BYTE* block = NewImage(bitCount, width, height, image + maskBytes + kHeadersBytes, maskBytes);
    if (!block) {
        return 0;
    }
    auto* masks = reinterpret_cast<DWORD*>(block + kHeadersBytes);
    if (bitCount == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (bitCount == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
    }
    if (!Parse(block)) {
        Release();
        Free();
        SetStatus(kCcStatusParseFailed);
        return 0;
    }
    return 1;
}

int CcBitmap::CreateDrawable(LONG width, LONG height) {
    if (width == 0) {
        return 0;
    }
    // The block holds the headers and one row; the pixels live in the section.
    if (!CreateBlank(24, width, 1)) {
        return 0;
    }
    m_infoHeader->biHeight = height;
    m_fileHeader->bfSize = CcBitmapFileSize(*m_infoHeader);
    CcMemoryDC context(nullptr);
    if (!context) {
        Release();
        Free();
        SetStatus(kCcStatusContextFailed);
        return 0;
    }
    void* pixels = nullptr;
    CcBitmapHandle section(CreateDIBSection(context.Get(), reinterpret_cast<BITMAPINFO*>(m_infoHeader),
                                            DIB_RGB_COLORS, &pixels, nullptr, 0));
    if (!section || !pixels) {
        Release();
        Free();
        SetStatus(kCcStatusSectionFailed);
        return 0;
    }
    m_deviceContext = std::move(context);
    m_section.Reset(section.Detach());
    m_bits = static_cast<BYTE*>(pixels);
    m_previousObject = SelectObject(m_deviceContext.Get(), m_section.Get());
    return 1;
}

int CcBitmap::CreateFromBitmapHandle(HBITMAP bitmap, LONG width, LONG height) {
    DWORD image = 0;
    if ((width == 0 && height == 0) || !ImageBytes(24, width, height, kHeadersBytes, image)) {
        SetStatus(kCcStatusCopyFailed);
        return 0;
    }
    BYTE* block = NewImage(24, width, height, image + kHeadersBytes, 0);
    if (!block) {
        SetStatus(kCcStatusCopyFailed);
        return 0;
    }
    if (!Parse(block)) {
        Release();
        Free();
        SetStatus(kCcStatusCopyFailed);
        return 0;
    }
    int copied = 0;
    // Declared first, so the memory context is deleted before the screen's is released.
    CcWindowDC screen(nullptr);
    {
        CcMemoryDC memory(screen.Get());
        if (memory) {
            copied = GetDIBits(memory.Get(), bitmap, 0, static_cast<UINT>(height), m_bits,
                               reinterpret_cast<BITMAPINFO*>(m_infoHeader), DIB_RGB_COLORS);
        }
    }
    return copied > 0 ? 1 : 0;
}

int CcBitmap::Save(HANDLE file, DWORD partMask) {
    if (!m_fileHeader || !m_infoHeader) {
        return 0;
    }
    struct Part {
        DWORD bit;
        const void* data;
        DWORD bytes;
    } parts[] = {
        {kCcBitmapFileHeaderPart, m_fileHeader, kFileHeaderBytes},
        {kCcBitmapInfoHeaderPart, m_infoHeader, m_infoHeader->biSize},
        {kCcBitmapMasksPart, m_masks, CcBitmapMaskBytes(*m_infoHeader)},
        {kCcBitmapColorTablePart, m_colorTable, m_palette ? 4 * CcBitmapColorCount(*m_infoHeader) : 0},
        {kCcBitmapPixelsPart, m_bits, CcBitmapImageSize(*m_infoHeader)},
    };
    for (const Part& part : parts) {
        if (!(partMask & part.bit) || part.bytes == 0) {
            continue;
        }
        // Pixels of a drawable image live in its section; everything else must lie in the block.
        const bool inSection = part.bit == kCcBitmapPixelsPart && m_section;
        if (!inSection && !InBlock(part.data, part.bytes)) {
            return 0;
        }
        if (!WriteAll(file, part.data, part.bytes)) {
            return 0;
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// CcBitmapFilter

CcBitmapFilter::~CcBitmapFilter() { CcBitmapFilter::Free(); }

void CcBitmapFilter::Free() { CcBitmap::Free(); }
