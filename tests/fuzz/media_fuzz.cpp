// Media files come from anywhere, and the tag libraries throw on damaged ones: the media readers take any
// bytes under any supported name, let no exception out, and what they give survives the volume data file's
// media section. The first byte picks the name (and so the reader); the rest are the file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/media/mediareader.h"
#include "core/volumedata/mediasection.h"

using namespace quillon;

namespace {

constexpr std::array kNames{"a.flac", "a.ogg", "a.opus", "a.m4a", "a.mp3",  "a.wav",
                            "a.aiff", "a.jpg", "a.tif",  "a.png", "a.webp", "a.cr2",
                            "a.wma",  "a.ape", "a.wv",   "a.mpc", "a.spx",  "a.heic"};

void checkText(const std::string& text, std::size_t size) {
    // Any encoding a tag may use takes at most three bytes of UTF-8 per byte read.
    if (text.size() > 3 * size + 64) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char* name = kNames[data[0] % kNames.size()];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::optional<MediaDetail> detail = readMediaDetailFromBytes(bytes, name);
    if (detail) {
        const MediaFamily family = mediaFamilyOf(name);
        if ((family == MediaFamily::Audio) != (detail->kind == MediaDetail::Kind::Audio)) std::abort();
        if ((family == MediaFamily::Photo) != (detail->kind == MediaDetail::Kind::Photo)) std::abort();
        if ((family == MediaFamily::Video) != (detail->kind == MediaDetail::Kind::Video)) std::abort();
        for (const std::string* text : {&detail->artist, &detail->title, &detail->album, &detail->genre,
                                        &detail->taken, &detail->make, &detail->model, &detail->codec}) {
            checkText(*text, size);
        }
        if (!detail->taken.empty() && detail->taken.size() != 19) std::abort();
        const std::vector<MediaEntry> entries{{7, *detail}};
        if (MediaSection::decode(MediaSection::encode(entries)) != entries) std::abort();
    }

    // The same bytes as a media section: never read past, and what is read is written back the same.
    if (const auto entries = MediaSection::decode(bytes)) {
        if (MediaSection::decode(MediaSection::encode(*entries)) != *entries) std::abort();
    }
    return 0;
}
