/*
 * Tests the MPEG audio reader on synthetic frame streams and the ID3v2 tag size read from a tag's
 * first ten bytes. The streams cover constant bitrate, Xing, VBRI and Info headers, a false sync
 * and bad input. Each stream repeats a four-byte header, zero-padded to the frame length.
 */
#include "core/media/mpegaudio.h"

#include <gtest/gtest.h>

#include <string>

using namespace quillon;

namespace {

// count frames of the given header, each length bytes long; body, if any, starts the first frame's bytes
// after its header.
std::string frames(const std::string& header, std::size_t length, int count, const std::string& body = {}) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        std::string frame = header + (i == 0 ? body : std::string());
        frame.resize(length, '\0');
        out += frame;
    }
    return out;
}

// Four bytes, most significant first, matching how the Xing and VBRI fields are stored.
std::string bigEndian(std::uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

const std::string kMpeg1Layer3{"\xFF\xFB\x90\x00", 4};  // 128 kbit/s, 44.1 kHz, stereo: 417 bytes
const std::string kMpeg2Layer3{"\xFF\xF3\x80\xC0", 4};  // 64 kbit/s, 22.05 kHz, mono: 208 bytes

TEST(MpegAudio, StreamsOfEachKind) {
    // The headers sit after 32 bytes of side information for MPEG-1 stereo and 9 for MPEG-2 mono.
    // Lengths follow from frame counts: 1000 frames of 1152 samples at 44,100 Hz give 26,122 ms,
    // 500 give 13,061 ms, and 100 MPEG-2 frames of 576 samples at 22,050 Hz give 2,612 ms. Without
    // a byte count, the Info case takes the 832 bytes of its four frames.
    const std::string xing =
        std::string(32, '\0') + "Xing" + bigEndian(3) + bigEndian(1000) + bigEndian(200000);
    const std::string info = std::string(9, '\0') + "Info" + bigEndian(1) + bigEndian(100);
    const std::string vbri = std::string(32, '\0') + "VBRI" + std::string(6, '\0') + bigEndian(100000) +
                             bigEndian(500) + std::string(4, '\0');
    // A valid-looking header followed by junk instead of a next frame, which the reader must skip
    // past.
    const std::string garbage = std::string("\xFF\xFB\x90\x00junk", 8) + std::string(40, 'x');
    // At constant bitrate, 4170 bytes × 8 / 128 kbit/s gives 260 ms. Leaving out a 128-byte ID3v1
    // trailer, 4042 bytes give 252 ms. The last case ends before its offset, so nothing is read.
    const struct {
        const char* what;
        std::string block;
        std::int64_t offset;
        std::int64_t end;  // -1: the block's end
        std::optional<MpegAudio> expected;
    } cases[] = {
        {"constant bitrate: length from the bytes", frames(kMpeg1Layer3, 417, 10), 0, -1,
         MpegAudio{4170 * 8 / 128, 128, 44100, 2}},
        {"after a tag of 300 bytes, less an ID3v1 trailer", frames(kMpeg1Layer3, 417, 10), 300,
         300 + 4170 - 128, MpegAudio{(4170 - 128) * 8 / 128, 128, 44100, 2}},
        {"Xing header: frames and bytes", frames(kMpeg1Layer3, 417, 3, xing), 0, -1,
         MpegAudio{26122, 200000 * 8 / 26122, 44100, 2}},
        {"VBRI header", frames(kMpeg1Layer3, 417, 3, vbri), 0, -1,
         MpegAudio{13061, 100000 * 8 / 13061, 44100, 2}},
        {"MPEG-2 mono, Info header without bytes", frames(kMpeg2Layer3, 208, 4, info), 0, -1,
         MpegAudio{2612, 832 * 8 / 2612, 22050, 1}},
        {"a false sync before the frames", garbage + frames(kMpeg1Layer3, 417, 4), 0, -1,
         MpegAudio{(4 * 417) * 8 / 128, 128, 44100, 2}},
        {"no frame", std::string(5000, 'x'), 0, -1, std::nullopt},
        {"a header cut short", std::string("\xFF\xFB\x90", 3), 0, -1, std::nullopt},
        {"bad bitrate index", frames(std::string("\xFF\xFB\xF0\x00", 4), 417, 3), 0, -1, std::nullopt},
        {"audio ending before the frame", frames(kMpeg1Layer3, 417, 2), 500, 400, std::nullopt},
    };
    for (const auto& c : cases) {
        // An end of -1 stands for the block's end, counted from its offset.
        const std::int64_t end = c.end < 0 ? c.offset + std::int64_t(c.block.size()) : c.end;
        EXPECT_EQ(readMpegAudio(c.block, c.offset, end), c.expected) << c.what;
    }
}

TEST(MpegAudio, Id3v2TagSizes) {
    const struct {
        std::string head;
        std::int64_t size;
    } cases[] = {
        {std::string("ID3\x03\x00\x00\x00\x00\x02\x01", 10), 10 + 257},
        {std::string("ID3\x04\x00\x10\x00\x00\x00\x0A", 10), 10 + 10 + 10},  // with a footer
        {std::string("ID3\x03\x00\x00\x00\x80\x00\x00", 10), 0},             // not a synchsafe size
        {std::string("ID3\x03\x00\x00\x00\x00", 8), 0},
        {std::string("\xFF\xFB\x90\x00\x00\x00\x00\x00\x00\x00", 10), 0},
    };
    // Each size includes the 10-byte header, plus 10 more for a footer; a bad size, a head shorter
    // than 10 bytes, or bytes not starting with "ID3" give 0.
    for (const auto& c : cases) EXPECT_EQ(id3v2TagSize(c.head), c.size);
}

}  // namespace
