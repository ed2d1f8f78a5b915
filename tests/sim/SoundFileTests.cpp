// The agent's confirmation sound as the build makes it: a plain RIFF/WAVE PCM file that PlaySoundW takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

uint32_t Read32(const std::vector<unsigned char>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

uint16_t Read16(const std::vector<unsigned char>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

struct Chunk {
    size_t offset = 0;  // of the data, after the 8-byte chunk header
    uint32_t size = 0;
    bool found = false;
};

// The first chunk with this identifier after the "WAVE" form type. Fails the test on a chunk that
// reaches past the end of the file.
Chunk FindChunk(const std::vector<unsigned char>& bytes, const char* id) {
    Chunk chunk;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = Read32(bytes, at + 4);
        if (size > bytes.size() - at - 8) {
            ADD_FAILURE() << "a chunk runs past the end of the file";
            break;
        }
        if (memcmp(&bytes[at], id, 4) == 0) {
            chunk.offset = at + 8;
            chunk.size = size;
            chunk.found = true;
            break;
        }
        at += 8 + size + (size & 1);  // chunks are padded to even sizes
    }
    return chunk;
}

TEST(SoundFile, IsAShortMonoPcmWave) {
    const std::vector<unsigned char> bytes = testsupport::ReadFileBytes(testsupport::SuiteBinPath(L"2nd_display.wav"));
    ASSERT_GE(bytes.size(), 44u) << "2nd_display.wav is missing from the program folder or too short";
    ASSERT_EQ(memcmp(bytes.data(), "RIFF", 4), 0);
    ASSERT_EQ(memcmp(bytes.data() + 8, "WAVE", 4), 0);
    EXPECT_EQ(Read32(bytes, 4), bytes.size() - 8) << "the RIFF size is the file size less 8";

    const Chunk format = FindChunk(bytes, "fmt ");
    ASSERT_TRUE(format.found);
    ASSERT_GE(format.size, 16u);
    const uint16_t tag = Read16(bytes, format.offset);
    const uint16_t channels = Read16(bytes, format.offset + 2);
    const uint32_t rate = Read32(bytes, format.offset + 4);
    const uint32_t bytesPerSecond = Read32(bytes, format.offset + 8);
    const uint16_t blockAlign = Read16(bytes, format.offset + 12);
    const uint16_t bits = Read16(bytes, format.offset + 14);
    EXPECT_EQ(tag, 1u) << "WAVE_FORMAT_PCM";
    EXPECT_EQ(channels, 1u);
    EXPECT_TRUE(rate == 22050 || rate == 44100) << rate;
    EXPECT_EQ(bits, 16u);
    EXPECT_EQ(blockAlign, 2u);
    EXPECT_EQ(bytesPerSecond, rate * 2);

    const Chunk data = FindChunk(bytes, "data");
    ASSERT_TRUE(data.found);
    ASSERT_EQ(data.size % 2, 0u) << "whole samples";
    const double seconds = static_cast<double>(data.size) / (rate * 2.0);
    EXPECT_GE(seconds, 0.2);
    EXPECT_LE(seconds, 0.4);

    // Audible, not clipped, and it starts and ends quietly (faded, so no click).
    int peak = 0;
    const size_t samples = data.size / 2;
    for (size_t i = 0; i < samples; ++i) {
        const int sample = static_cast<int16_t>(Read16(bytes, data.offset + 2 * i));
        peak = std::max(peak, sample < 0 ? -sample : sample);
    }
    EXPECT_GT(peak, 3000) << "too quiet to hear";
    EXPECT_LT(peak, 32000) << "clipped";
    const size_t edge = rate / 1000;  // the first and last millisecond
    for (size_t i : {size_t{0}, samples - edge}) {
        for (size_t j = i; j < i + edge; ++j) {
            const int sample = static_cast<int16_t>(Read16(bytes, data.offset + 2 * j));
            EXPECT_LT(sample < 0 ? -sample : sample, peak / 4) << "sample " << j << " is loud at an edge";
        }
    }
}

}  // namespace
