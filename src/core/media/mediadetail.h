#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

// What a file's own tags say of it beyond its name: an audio file's tags and stream, a photo's EXIF data.
// Zero and empty mean unknown. Kept in volume data files (MediaSection) for the files that have any.
struct MediaDetail {
    enum class Kind : std::uint8_t { None = 0, Audio = 1, Photo = 2, Video = 3 };

    Kind kind = Kind::None;
    std::string artist;
    std::string title;
    std::string album;
    std::string genre;
    std::uint32_t track = 0;
    std::uint32_t year = 0;
    std::uint32_t durationMs = 0;
    std::uint32_t bitrate = 0;  // kbit/s
    std::uint32_t sampleRate = 0;
    std::uint32_t channels = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string taken;  // "YYYY-MM-DDTHH:MM:SS", the camera's clock
    std::string make;
    std::string model;
    std::string codec;

    // An audio file whose tags name an artist or a title: it shows "artist - title".
    bool tagged() const { return kind == Kind::Audio && (!artist.empty() || !title.empty()); }
    // The camera: make and model, the make left out when the model starts with it ("Canon Canon EOS 5D").
    std::string camera() const;
    // Nothing known beyond the kind.
    bool empty() const {
        MediaDetail bare;
        bare.kind = kind;
        return *this == bare;
    }

    bool operator==(const MediaDetail&) const = default;
};

// The file with the given ordinal (its record's place in the catalog file) and what is known of it.
struct MediaEntry {
    std::uint64_t ordinal = 0;
    MediaDetail detail;

    bool operator==(const MediaEntry&) const = default;
};

}  // namespace quillon
