#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillon {

// The stream of an MPEG audio file (an MP3 file) as its frame headers tell it.
struct MpegAudio {
    std::uint32_t durationMs = 0;
    std::uint32_t bitrate = 0;  // kbit/s
    std::uint32_t sampleRate = 0;
    std::uint32_t channels = 0;

    bool operator==(const MpegAudio&) const = default;
};

// The stream from its first frame: block holds the file's bytes from offset blockOffset on (where the audio
// starts, after any ID3v2 tag), audioEnd is where the audio ends (the file's size, less an ID3v1 trailer).
// The first frame is looked for in block; a frame whose next frame lies in block as well must be followed by
// one of the same kind there. A Xing, Info or VBRI header in the first frame gives the number of frames (and
// of bytes, for the bitrate of a variable stream); without one the stream is taken to be of constant bitrate
// and its length follows from its bytes. Nothing when no frame is found. Reads nothing outside block.
std::optional<MpegAudio> readMpegAudio(std::string_view block, std::int64_t blockOffset,
                                       std::int64_t audioEnd);

// The size of an ID3v2 tag at the start of a file, footer included, from its first ten bytes; 0 without one.
std::int64_t id3v2TagSize(std::string_view head);

}  // namespace quillon
