/*
 * Exercises the block and bitmap layer on real Windows memory, GDI objects and files. It starts
 * with the size arithmetic, goes on to CcMemory's heap, virtual and mapped blocks, then to
 * CcBitmap, which lays a bitmap file's headers and rows out in such a block, and ends with writing
 * both to disk and reading a block back. The Parse tests share a fixture that builds a valid
 * image, changes header fields directly in the block and parses it again. Expected sizes are
 * mostly written as sums, headers first and then padded rows, so that a failure shows which part
 * is off.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CcMemory.h"
#include "TestSupport.h"

namespace {

// A row is its bits rounded up to whole 32-bit units: 193 pixels of 24 bits take 579 bytes and
// become 580, and 33 pixels of 1 bit need 5 bytes and become 8. A width of 0 gives 0, not a
// minimum row.
TEST(CcMemorySizes, RowsArePaddedToFourBytes) {
    struct Case {
        DWORD bits, width, rowSize;
    } cases[] = {{24, 193, 580}, {24, 1, 4}, {24, 4, 12}, {1, 1, 4}, {1, 33, 8}, {4, 9, 8},
                 {8, 3, 4},      {8, 5, 8},  {16, 3, 8},  {32, 3, 12}, {24, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CcBitmapRowSize(c.bits, c.width), c.rowSize) << c.bits << " bits, " << c.width << " pixels";
    }
}

TEST(CcMemorySizes, ColourCountsMaskBytesAndFileSizeOfAHeader) {
    EXPECT_EQ(CcBitmapColorCount(1), 2u);
    EXPECT_EQ(CcBitmapColorCount(4), 16u);
    EXPECT_EQ(CcBitmapColorCount(8), 256u);
    EXPECT_EQ(CcBitmapColorCount(24), 0u);
    BITMAPINFOHEADER header = {};
    header.biSize = 40;
    header.biWidth = 10;
    header.biHeight = 3;
    header.biBitCount = 8;
    // With biClrUsed at 0 the bit count decides, which gives 256 for 8 bits. A value set there
    // takes over, as the next lines show.
    EXPECT_EQ(CcBitmapColorCount(header), 256u);
    header.biClrUsed = 0x10010;  // only the low 16 bits count
    EXPECT_EQ(CcBitmapColorCount(header), 16u);
    // File header, info header, 16 table entries of 4 bytes, and three rows of 10 bytes padded to
    // 12: 154 in all.
    EXPECT_EQ(CcBitmapFileSize(header), 14u + 40 + 4 * 16 + 12 * 3);
    header.biBitCount = 32;
    header.biClrUsed = 0;
    header.biCompression = BI_BITFIELDS;
    // Three DWORD masks follow a 40-byte header when the compression is BI_BITFIELDS.
    EXPECT_EQ(CcBitmapMaskBytes(header), 12u);
    header.biSize = 124;  // a larger header holds its masks itself
    EXPECT_EQ(CcBitmapMaskBytes(header), 0u);
    header.biBitCount = 0;
    header.biSizeImage = 999;
    // Without a bit count no row size can be worked out, so the size stated in the header is the
    // answer.
    EXPECT_EQ(CcBitmapImageSize(header), 999u);
}

// The limit itself still belongs to the heap. Which kind was chosen shows in GetHeap: a handle for
// a heap block, null for virtual memory.
TEST(CcMemoryAllocate, TwoMebibytesComeFromAHeapOneByteMoreFromVirtualMemory) {
    CcMemory heapBlock;
    ASSERT_NE(heapBlock.Allocate(nullptr, kCcHeapLimit), nullptr);
    EXPECT_NE(heapBlock.GetHeap(), nullptr);
    EXPECT_EQ(heapBlock.GetSize(), kCcHeapLimit);
    EXPECT_EQ(heapBlock.QuerySize(), kCcHeapLimit);
    EXPECT_EQ(HeapValidate(heapBlock.GetHeap(), 0, heapBlock.GetBlock()), TRUE);

    CcMemory virtualBlock;
    ASSERT_NE(virtualBlock.Allocate(nullptr, kCcHeapLimit + 1), nullptr);
    EXPECT_EQ(virtualBlock.GetHeap(), nullptr);
    EXPECT_EQ(virtualBlock.GetMapping(), nullptr);
    MEMORY_BASIC_INFORMATION info = {};
    // A block from VirtualAlloc starts its own region, so its address equals the allocation base;
    // a pointer into the middle of a heap's region would not.
    ASSERT_EQ(VirtualQuery(virtualBlock.GetBlock(), &info, sizeof info), sizeof info);
    EXPECT_EQ(info.AllocationBase, virtualBlock.GetBlock()) << "a region of its own";
    EXPECT_EQ(info.State, static_cast<DWORD>(MEM_COMMIT));
    EXPECT_EQ(info.Type, static_cast<DWORD>(MEM_PRIVATE));
    // Virtual memory comes in whole pages, so the queried size may exceed the request. The heap
    // block above reports exactly what was asked.
    EXPECT_GE(virtualBlock.QuerySize(), static_cast<SIZE_T>(kCcHeapLimit + 1));
    // Both blocks are fully writable.
    memset(heapBlock.GetBlock(), 0xAB, kCcHeapLimit);
    // The one byte past 2 MiB lies on a page of its own, so this also shows that the last page is
    // committed.
    memset(virtualBlock.GetBlock(), 0xCD, kCcHeapLimit + 1);

    heapBlock.Release();
    EXPECT_EQ(heapBlock.GetBlock(), nullptr);
    EXPECT_EQ(heapBlock.GetHeap(), nullptr);
    EXPECT_EQ(heapBlock.GetSize(), 0u);
    EXPECT_EQ(heapBlock.QuerySize(), 0u);
    EXPECT_EQ(heapBlock.GetStatus(), kCcStatusOk);
}

// Both refusals leave the failure status behind, and Release sets it back to OK even though there
// is no block to free.
TEST(CcMemoryAllocate, RefusesASizeOfZeroAndAnUnknownKind) {
    CcMemory memory;
    EXPECT_EQ(memory.GetStatus(), kCcStatusOk);
    EXPECT_EQ(memory.Allocate(nullptr, 0), nullptr);
    EXPECT_EQ(memory.GetStatus(), kCcStatusAllocationFailed);
    const CcAllocOptions unknown = {7, nullptr};
    EXPECT_EQ(memory.Allocate(&unknown, 16), nullptr);
    EXPECT_EQ(memory.GetStatus(), kCcStatusAllocationFailed);
    memory.Release();
    EXPECT_EQ(memory.GetStatus(), kCcStatusOk);
}

TEST(CcMemoryAllocate, ExplicitHeapVirtualAndNamedMappingKinds) {
    const CcAllocOptions heap = {kCcAllocHeap, nullptr};
    CcMemory big;
    ASSERT_NE(big.Allocate(&heap, 3 * kCcHeapLimit), nullptr);
    EXPECT_NE(big.GetHeap(), nullptr) << "an explicit kind overrides the size rule";

    const CcAllocOptions virtualMemory = {kCcAllocVirtual, nullptr};
    CcMemory small;
    // Ten bytes would go to a heap by the size rule; the explicit kind gives them virtual memory.
    ASSERT_NE(small.Allocate(&virtualMemory, 10), nullptr);
    EXPECT_EQ(small.GetHeap(), nullptr);
    EXPECT_GE(small.QuerySize(), 10u);

    // Named mappings are visible to other processes of the session. The process id in the name
    // keeps two test runs at the same time from opening each other's mapping.
    const std::wstring name = testsupport::Format(L"SentrelTestMapping%lu", GetCurrentProcessId());
    const CcAllocOptions mapping = {kCcAllocMapping, name.c_str()};
    CcMemory first;
    ASSERT_NE(first.Allocate(&mapping, 5000), nullptr);
    EXPECT_NE(first.GetMapping(), nullptr);
    EXPECT_EQ(first.GetExisted(), 0);
    EXPECT_EQ(first.GetSize(), 5000u);
    strcpy(reinterpret_cast<char*>(first.GetBlock()), "shared");

    CcMemory second;
    // `first` must still hold its mapping here, because Windows drops a named mapping with its
    // last handle and view. The 100 bytes asked for do not matter once the name exists.
    ASSERT_NE(second.Allocate(&mapping, 100), nullptr);
    EXPECT_EQ(second.GetExisted(), 1);
    EXPECT_GE(second.GetSize(), 5000u) << "an existing mapping keeps its creator's size";
    EXPECT_STREQ(reinterpret_cast<char*>(second.GetBlock()), "shared");
    second.Release();
    EXPECT_EQ(second.GetExisted(), 0);
    EXPECT_EQ(second.GetMapping(), nullptr);
}

// GDI owns the pixels of a drawable, so the block needs only 14 + 40 bytes of headers and one row
// of 580. bfSize nevertheless describes the complete file, 54 + 580 * 90 = 52254 bytes. Code that
// copies bfSize bytes from the block would run far past its end; GetSize is the limit for the
// block.
TEST(CcBitmapCreate, ADrawableKeepsOneRowInItsBlockAndStatesTheFullFileSize) {
    CcBitmap bitmap;
    ASSERT_EQ(bitmap.CreateDrawable(193, 90), 1);
    EXPECT_EQ(bitmap.GetSize(), 14u + 40 + 580) << "headers and a single row";
    EXPECT_EQ(bitmap.QuerySize(), 14u + 40 + 580 + 1) << "and the spare byte";
    EXPECT_EQ(bitmap.FileHeader()->bfSize, 54u + 580 * 90);
    EXPECT_EQ(bitmap.FileHeader()->bfType, 0x4D42);
    EXPECT_EQ(bitmap.FileHeader()->bfOffBits, 54u);
    EXPECT_EQ(bitmap.InfoHeader()->biWidth, 193);
    EXPECT_EQ(bitmap.InfoHeader()->biHeight, 90);
    EXPECT_EQ(bitmap.InfoHeader()->biBitCount, 24);
    EXPECT_EQ(bitmap.ImageSize(), 52200u);
    ASSERT_NE(bitmap.Section(), nullptr);
    ASSERT_NE(bitmap.DeviceContext(), nullptr);
    // The section has to be selected into the device context, or drawing would not reach its
    // pixels.
    EXPECT_EQ(GetCurrentObject(bitmap.DeviceContext(), OBJ_BITMAP), bitmap.Section());
    DIBSECTION section = {};
    ASSERT_EQ(GetObjectW(bitmap.Section(), sizeof section, &section), static_cast<int>(sizeof section));
    EXPECT_EQ(section.dsBm.bmBits, bitmap.Bits()) << "the pixels live in the section, not in the block";
    EXPECT_EQ(section.dsBm.bmWidth, 193);
    EXPECT_EQ(section.dsBm.bmHeight, 90);
    EXPECT_EQ(bitmap.Palette(), nullptr) << "24 bits have no palette";
    // Drawing lands in the rows: the bottom-left pixel is the first one of the rows.
    SetPixel(bitmap.DeviceContext(), 0, 89, RGB(10, 20, 30));
    // GDI may batch drawing calls, so the flush has to come before the pixels are read through the
    // pointer. The bytes of a 24-bit pixel lie in the order blue, green, red, which turns RGB(10,
    // 20, 30) into 30, 20, 10.
    GdiFlush();
    EXPECT_EQ(bitmap.Bits()[0], 30);
    EXPECT_EQ(bitmap.Bits()[1], 20);
    EXPECT_EQ(bitmap.Bits()[2], 10);

    bitmap.Free();
    EXPECT_EQ(bitmap.Section(), nullptr);
    EXPECT_EQ(bitmap.DeviceContext(), nullptr);
    EXPECT_EQ(bitmap.InfoHeader(), nullptr);
    EXPECT_NE(bitmap.GetBlock(), nullptr) << "Free keeps the block";
}

TEST(CcBitmapCreate, ARefusedDrawableLeavesTheObjectEmpty) {
    CcBitmap bitmap;
    EXPECT_EQ(bitmap.CreateDrawable(0, 10), 0);
    // A successful image comes first, so that the failure after it has a block, a section and a
    // device context to clear away.
    ASSERT_EQ(bitmap.CreateDrawable(4, 4), 1);
    // A section without rows cannot be made.
    EXPECT_EQ(bitmap.CreateDrawable(4, 0), 0);
    EXPECT_EQ(bitmap.GetStatus(), kCcStatusSectionFailed);
    EXPECT_EQ(bitmap.GetBlock(), nullptr);
    EXPECT_EQ(bitmap.Section(), nullptr);
    EXPECT_EQ(bitmap.DeviceContext(), nullptr);
}

// With BI_BITFIELDS the three masks take 12 bytes after the headers, which moves the pixels from
// 54 to 66. The 8-bit case stays at 54, since CreateBlank reserves no colour table.
TEST(CcBitmapCreate, BlankImagesOfEachBitCount) {
    struct Case {
        WORD bits;
        DWORD compression;
        DWORD masks[3];
        DWORD pixelOffset;
    } cases[] = {{16, BI_BITFIELDS, {0x7C00, 0x03E0, 0x001F}, 66},
                 {32, BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF}, 66},
                 {24, BI_RGB, {0, 0, 0}, 54},
                 {8, BI_RGB, {0, 0, 0}, 54}};
    for (const Case& c : cases) {
        CcBitmap bitmap;
        ASSERT_EQ(bitmap.CreateBlank(c.bits, 5, 3), 1) << c.bits;
        // Unlike a drawable, a blank image keeps all its rows in the block: 5 pixels of 16 bits
        // are 10 bytes, padded to 12, so 66 + 36 = 102 bytes.
        const DWORD image = CcBitmapRowSize(c.bits, 5) * 3;
        EXPECT_EQ(bitmap.GetSize(), c.pixelOffset + image) << c.bits;
        EXPECT_EQ(bitmap.FileHeader()->bfSize, bitmap.GetSize());
        EXPECT_EQ(bitmap.FileHeader()->bfOffBits, c.pixelOffset);
        EXPECT_EQ(bitmap.InfoHeader()->biCompression, c.compression);
        EXPECT_EQ(bitmap.InfoHeader()->biSizeImage, 0u);
        EXPECT_EQ(bitmap.Bits(), bitmap.GetBlock() + c.pixelOffset);
        EXPECT_EQ(bitmap.Section(), nullptr);
        EXPECT_EQ(bitmap.Palette(), nullptr) << "no colour table is laid out";
        if (c.compression == BI_BITFIELDS) {
            EXPECT_EQ(bitmap.Masks()[0], c.masks[0]);
            EXPECT_EQ(bitmap.Masks()[1], c.masks[1]);
            EXPECT_EQ(bitmap.Masks()[2], c.masks[2]);
        }
    }
    CcBitmap refused;
    EXPECT_EQ(refused.CreateBlank(0, 5, 5), 0);
    EXPECT_EQ(refused.CreateBlank(24, 0, 0), 0);
    // Sizes whose bytes do not fit 32 bits are refused rather than wrapped into a small block.
    EXPECT_EQ(refused.CreateBlank(24, 0x10000, 0x10000), 0);
    EXPECT_EQ(refused.GetBlock(), nullptr);
}

// A 24-bit image made by CreateBlank, for Parse to look at after the test has changed a header field.
class CcBitmapParse : public testing::Test {
protected:
    // Two rows of 12 bytes after 54 bytes of headers make a block of 78 bytes, the bound that the
    // offsets in these tests are measured against.
    void SetUp() override { ASSERT_EQ(bitmap_.CreateBlank(24, 4, 2), 1); }
    int Reparse() { return bitmap_.Parse(bitmap_.GetBlock()); }
    // File and Info work from the block's address and not from the pointers Parse sets, so a test
    // can go on editing the headers after a refusal. That relies on a refused Parse leaving the
    // block in place.
    BITMAPFILEHEADER* File() { return reinterpret_cast<BITMAPFILEHEADER*>(bitmap_.GetBlock()); }
    BITMAPINFOHEADER* Info() { return reinterpret_cast<BITMAPINFOHEADER*>(bitmap_.GetBlock() + 14); }
    CcBitmap bitmap_;
};

TEST_F(CcBitmapParse, RefusesAnotherTypeACoreHeaderAndUnknownCompressions) {
    EXPECT_EQ(Reparse(), 1);
    File()->bfType = 0x4D43;
    EXPECT_EQ(Reparse(), 0);
    // Each bad value is put back before the next one is tried, so that every refusal has a single
    // cause.
    File()->bfType = 0x4D42;
    // 12 is the size of the old BITMAPCOREHEADER, whose fields are laid out differently.
    Info()->biSize = 12;
    EXPECT_EQ(Reparse(), 0);
    Info()->biSize = 40;
    for (DWORD compression : {4u, 5u, 0xFFFFFFFFu}) {
        Info()->biCompression = compression;
        EXPECT_EQ(Reparse(), 0) << compression;
    }
    for (DWORD compression : {0u, 1u, 2u, 3u}) {
        Info()->biCompression = compression;
        EXPECT_EQ(Reparse(), 1) << compression;
    }
}

TEST_F(CcBitmapParse, FillsTheImageSizeOfACompressedImage) {
    Info()->biCompression = BI_RLE8;
    Info()->biBitCount = 8;
    Info()->biClrUsed = 0;
    // With biClrUsed at 0 an 8-bit image counts 256 colours, and their 1024 bytes would not fit
    // this block of 78. An offset of 54 leaves no room for a table between the headers and the
    // rows.
    File()->bfOffBits = 54;  // an 8-bit image without a table
    ASSERT_EQ(Reparse(), 1);
    // CreateBlank left biSizeImage at 0; Parse writes the unpacked size into the header in the
    // block, 4 bytes a row for 2 rows.
    EXPECT_EQ(Info()->biSizeImage, 4u * 2);
}

TEST_F(CcBitmapParse, RefusesPartsOutsideTheBlock) {
    File()->bfOffBits = 0x7FFFFFFF;
    EXPECT_EQ(Reparse(), 0) << "pixels beyond the block";
    File()->bfOffBits = 54;
    Info()->biSize = 0x10000;
    EXPECT_EQ(Reparse(), 0) << "a colour table beyond the block";
    Info()->biSize = 40;
    // One past the last byte: even the file header would lie outside the block.
    EXPECT_EQ(bitmap_.Parse(bitmap_.GetBlock() + bitmap_.GetSize()), 0) << "an image that starts at the end";
    EXPECT_EQ(bitmap_.Parse(nullptr), 0);
}

TEST_F(CcBitmapParse, BuildsAPaletteFromAColourTable) {
    // Two colours in a 1-bit image of 4 x 2: the table lies between the header and the rows.
    ASSERT_EQ(bitmap_.CreateBlank(24, 4, 8), 1);  // room for a table and 1-bit rows
    // The header keeps its height of 8, so the 1-bit image needs 54 + 8 + 8 rows of 4 bytes, 94 of
    // the 150 bytes the 24-bit image was given.
    Info()->biBitCount = 1;
    Info()->biClrUsed = 2;
    auto* table = reinterpret_cast<RGBQUAD*>(bitmap_.GetBlock() + 54);
    table[0] = {0, 0, 0, 0};
    // RGBQUAD stores blue first and PALETTEENTRY red first, so the three different values reveal a
    // swap when the palette is built.
    table[1] = {0x30, 0x20, 0x10, 0};
    File()->bfOffBits = 54 + 8;
    ASSERT_EQ(Reparse(), 1);
    ASSERT_NE(bitmap_.Palette(), nullptr);
    PALETTEENTRY entries[2] = {};
    ASSERT_EQ(GetPaletteEntries(bitmap_.Palette(), 0, 2, entries), 2u);
    EXPECT_EQ(entries[1].peRed, 0x10);
    EXPECT_EQ(entries[1].peGreen, 0x20);
    EXPECT_EQ(entries[1].peBlue, 0x30);
    // The table is used where it lies in the block, not copied.
    EXPECT_EQ(bitmap_.ColorTable(), table);
}

TEST(CcBitmapCreate, FromABitmapHandleCopiesTheRowsAt24Bits) {
    // A 32-bit source with a known pattern.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 193;
    info.bmiHeader.biHeight = 90;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* pixels = nullptr;
    HBITMAP source = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    ASSERT_NE(source, nullptr);
    auto* words = static_cast<DWORD*>(pixels);
    // Every pixel carries its own position: as little-endian bytes it is 0x5A, y, x, 0, that is
    // blue, green, red and an unused byte. A shifted row or swapped channel therefore shows up as
    // a wrong number.
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 193; ++x) {
            words[y * 193 + x] = static_cast<DWORD>((x << 16) | (y << 8) | 0x5A);  // bottom-up rows
        }
    }
    CcBitmap copy;
    EXPECT_EQ(copy.CreateFromBitmapHandle(source, 193, 90), 1);
    EXPECT_EQ(copy.GetSize(), 54u + 580 * 90);
    EXPECT_EQ(copy.InfoHeader()->biBitCount, 24);
    for (int y : {0, 45, 89}) {
        for (int x : {0, 100, 192}) {
            // Source and copy are both bottom-up, so row y is the same row in each. The step is
            // the padded 580, not 579; x = 192 ends at byte 578, just before the padding.
            const BYTE* pixel = copy.Bits() + y * 580 + x * 3;
            EXPECT_EQ(pixel[0], 0x5A);
            EXPECT_EQ(pixel[1], y);
            EXPECT_EQ(pixel[2], x & 0xFF);
        }
    }
    DeleteObject(source);

    CcBitmap none;
    EXPECT_EQ(none.CreateFromBitmapHandle(nullptr, 0, 0), 0);
    EXPECT_EQ(none.GetStatus(), kCcStatusCopyFailed);
    // Only the pixel copy fails: the image stays.
    EXPECT_EQ(none.CreateFromBitmapHandle(nullptr, 4, 4), 0);
    EXPECT_NE(none.InfoHeader(), nullptr);
}

TEST(CcBitmapFiles, WriteAndTheMemoryFileRoundTrip) {
    testsupport::TempDir folder;
    const std::wstring path = folder.File(L"image.bmp");
    CcBitmap bitmap;
    ASSERT_EQ(bitmap.CreateBlank(24, 3, 2), 1);
    bitmap.Bits()[0] = 0x11;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // A 24-bit image has neither masks nor a colour table, so asking for those parts adds nothing
    // and the file equals the block byte for byte.
    EXPECT_EQ(bitmap.Write(file, kCcBitmapFileHeaderPart | kCcBitmapInfoHeaderPart | kCcBitmapMasksPart |
                                     kCcBitmapColorTablePart | kCcBitmapPixelsPart),
              1);
    // The file was opened with share mode 0, so it cannot be opened for reading until this handle
    // is closed.
    CloseHandle(file);
    const std::vector<unsigned char> bytes = testsupport::ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 54u + 12 * 2) << "a complete bitmap file";
    EXPECT_EQ(memcmp(bytes.data(), bitmap.GetBlock(), bytes.size()), 0);

    // The block with its header, and read back.
    const std::wstring memoryPath = folder.File(L"block.bin");
    file = CreateFileW(memoryPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // The qualified name calls the base class's Save, which stores the raw block behind an 8-byte
    // header that starts with "MEMC".
    EXPECT_EQ(bitmap.CcMemory::Save(file, kCcMemoryWithHeader), 1);
    CloseHandle(file);
    const std::vector<unsigned char> saved = testsupport::ReadFileBytes(memoryPath);
    ASSERT_EQ(saved.size(), 8u + bitmap.GetSize());
    EXPECT_EQ(memcmp(saved.data(), "MEMC", 4), 0);

    CcMemory loaded;
    file = CreateFileW(memoryPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(loaded.Load(file, kCcMemoryWithHeader), 1);
    CloseHandle(file);
    ASSERT_EQ(loaded.GetSize(), bitmap.GetSize());
    EXPECT_EQ(memcmp(loaded.GetBlock(), bitmap.GetBlock(), bitmap.GetSize()), 0);

    // Another magic is refused.
    file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // The bitmap file begins with "BM", so the check of the header turns it away.
    EXPECT_EQ(loaded.Load(file, kCcMemoryWithHeader), 0);
    CloseHandle(file);
}

}  // namespace
