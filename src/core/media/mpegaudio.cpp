/*
 * Finds the first MPEG audio frame in a block of a file's bytes and works out the stream's
 * duration, bitrate, sample rate and channels from it. headerAt turns a four-byte frame header
 * into a FrameHeader through the bitrate and sample-rate tables. readMpegAudio scans the block
 * with it, checks each candidate against the frame that follows, and then reads a Xing, Info or
 * VBRI header from the first frame when there is one. id3v2TagSize stands apart: it gives the size
 * of a leading ID3v2 tag from the file's first ten bytes.
 */
#include "core/media/mpegaudio.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quillon {

namespace {

struct FrameHeader {
    int version = 0;  // 1 MPEG-1, 2 MPEG-2, 25 MPEG-2.5
    int layer = 0;
    std::uint32_t bitrate = 0;  // kbit/s
    std::uint32_t sampleRate = 0;
    std::uint32_t channels = 0;
    std::uint32_t samples = 0;  // per frame
    std::int64_t length = 0;    // of the frame, in bytes

    // Frames of one stream share version, layer and sample rate, but bitrate may change from frame
    // to frame in a variable stream, so it is not compared.
    bool sameKind(const FrameHeader& other) const {
        return version == other.version && layer == other.layer && sampleRate == other.sampleRate;
    }
};

constexpr std::array<std::array<std::uint16_t, 16>, 5> kBitrates{{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // MPEG-1 layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // MPEG-1 layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // MPEG-1 layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},     // MPEG-2 and 2.5 layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},  // MPEG-2 and 2.5 layers II, III
}};
// MPEG-1 rates by the header's 2-bit index; MPEG-2 halves them and MPEG-2.5 quarters them, so
// index 0 gives 22050 Hz or 11025 Hz.
constexpr std::array<std::uint32_t, 3> kSampleRates{44100, 48000, 32000};

std::uint32_t byteAt(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}

std::uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
    return byteAt(bytes, at) << 24 | byteAt(bytes, at + 1) << 16 | byteAt(bytes, at + 2) << 8 |
           byteAt(bytes, at + 3);
}

// The frame header at block[at], which must hold four bytes; nothing for anything else. Free-format frames
// (no bitrate) are not taken: their length is not in the header.
std::optional<FrameHeader> headerAt(std::string_view block, std::size_t at) {
    // The bytes after at are read before the sync check, so the caller must make sure four bytes
    // lie there.
    const std::uint32_t b1 = byteAt(block, at + 1);
    const std::uint32_t b2 = byteAt(block, at + 2);
    const std::uint32_t b3 = byteAt(block, at + 3);
    // Eleven set sync bits: the whole first byte and the top three bits of the second.
    if (byteAt(block, at) != 0xFF || (b1 & 0xE0) != 0xE0) return std::nullopt;
    const std::uint32_t versionBits = (b1 >> 3) & 3;
    const std::uint32_t layerBits = (b1 >> 1) & 3;
    const std::uint32_t bitrateIndex = b2 >> 4;
    const std::uint32_t rateIndex = (b2 >> 2) & 3;
    // Reserved version, layer and rate values and bitrate indexes without a table entry reject the
    // candidate; this also keeps bitrate and sampleRate non-zero for the divisions below and in
    // readMpegAudio.
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    FrameHeader h;
    h.version = versionBits == 3 ? 1 : (versionBits == 2 ? 2 : 25);
    // Layer bits 3, 2 and 1 give layers I, II and III.
    h.layer = int(4 - layerBits);
    const std::size_t table = h.version == 1 ? std::size_t(h.layer - 1) : (h.layer == 1 ? 3 : 4);
    h.bitrate = kBitrates[table][bitrateIndex];
    h.sampleRate = kSampleRates[rateIndex] / (h.version == 1 ? 1 : (h.version == 2 ? 2 : 4));
    // Channel mode 3 is a single channel; every other mode carries two.
    h.channels = (b3 >> 6) == 3 ? 1 : 2;
    h.samples = h.layer == 1 ? 384 : (h.layer == 2 || h.version == 1 ? 1152 : 576);
    const std::int64_t padding = (b2 >> 1) & 1;
    h.length = h.layer == 1 ? (12 * std::int64_t(h.bitrate) * 1000 / h.sampleRate + padding) * 4
                            : std::int64_t(h.samples) / 8 * h.bitrate * 1000 / h.sampleRate + padding;
    return h;
}

}  // namespace

std::int64_t id3v2TagSize(std::string_view head) {
    if (head.size() < 10 || head.substr(0, 3) != "ID3") return 0;
    std::int64_t size = 0;
    // Bytes 6 to 9 hold a size of seven bits each: 00 00 02 01 gives 2<<7 | 1 = 257, so 267 with
    // the header. A set top bit means no valid tag.
    for (std::size_t i = 6; i < 10; ++i) {
        if (byteAt(head, i) & 0x80) return 0;
        size = size << 7 | byteAt(head, i);
    }
    const bool footer = (byteAt(head, 5) & 0x10) != 0;
    return 10 + size + (footer ? 10 : 0);
}

std::optional<MpegAudio> readMpegAudio(std::string_view block, std::int64_t blockOffset,
                                       std::int64_t audioEnd) {
    // Every byte offset is tried, so sync patterns inside other data can match; checking the
    // following frame weeds most of them out.
    for (std::size_t at = 0; at + 4 <= block.size(); ++at) {
        const std::optional<FrameHeader> h = headerAt(block, at);
        if (!h) continue;
        const auto next = std::size_t(std::int64_t(at) + h->length);
        // A frame whose successor would lie past the block's end is accepted on its own header
        // alone.
        if (next + 4 <= block.size()) {
            const std::optional<FrameHeader> following = headerAt(block, next);
            if (!following || !following->sameKind(*h)) continue;
        }
        const std::int64_t first = blockOffset + std::int64_t(at);
        const std::int64_t audioBytes = audioEnd - first;
        // A frame found at or past audioEnd ends the search; no later offsets are tried.
        if (audioBytes <= 0) return std::nullopt;
        MpegAudio audio;
        audio.sampleRate = h->sampleRate;
        audio.channels = h->channels;
        // The side information of a layer III frame comes before a Xing or Info header.
        const std::size_t side =
            h->layer != 3 ? 0
                          : (h->version == 1 ? (h->channels == 1 ? 17 : 32) : (h->channels == 1 ? 9 : 17));
        std::uint64_t frames = 0;
        std::uint64_t bytes = 0;
        // substr clips to the block, so a frame cut off at its end is shorter, and the size checks
        // below skip fields that would lie past it.
        const std::string_view frame = block.substr(at, std::size_t(h->length));
        const std::size_t xing = 4 + side;
        if (frame.size() >= xing + 8 &&
            (frame.substr(xing, 4) == "Xing" || frame.substr(xing, 4) == "Info")) {
            // Flag bit 0 announces a frame count and bit 1 a byte count; the byte count follows
            // the frame count only when both are present.
            const std::uint32_t flags = bigEndian32(frame, xing + 4);
            std::size_t field = xing + 8;
            if ((flags & 1) && frame.size() >= field + 4) {
                frames = bigEndian32(frame, field);
                field += 4;
            }
            if ((flags & 2) && frame.size() >= field + 4) bytes = bigEndian32(frame, field);
        } else if (frame.size() >= 36 + 18 && frame.substr(36, 4) == "VBRI") {
            bytes = bigEndian32(frame, 36 + 10);
            frames = bigEndian32(frame, 36 + 14);
        }
        if (frames > 0) {
            // For example, 1000 frames of 1152 samples at 44100 Hz give 1152000000 / 44100 = 26122
            // ms. Bits divided by milliseconds give kbit/s.
            const std::uint64_t ms = frames * h->samples * 1000 / h->sampleRate;
            audio.durationMs = std::uint32_t(std::min<std::uint64_t>(ms, UINT32_MAX));
            // Without a byte count, the bytes from the first frame to audioEnd are used.
            const std::uint64_t streamBytes = bytes > 0 ? bytes : std::uint64_t(audioBytes);
            audio.bitrate = ms > 0 ? std::uint32_t(std::min<std::uint64_t>(streamBytes * 8 / ms, UINT32_MAX))
                                   : h->bitrate;
        } else {
            audio.bitrate = h->bitrate;
            // Constant bitrate: bits divided by kbit/s give milliseconds, so 4000000 bytes at 128
            // kbit/s take 250000 ms.
            audio.durationMs = std::uint32_t(
                std::min<std::uint64_t>(std::uint64_t(audioBytes) * 8 / h->bitrate, UINT32_MAX));
        }
        return audio;
    }
    return std::nullopt;
}

}  // namespace quillon
