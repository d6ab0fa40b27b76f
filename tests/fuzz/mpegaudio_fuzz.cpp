// The MP3 stream reader takes the bytes after a file's ID3v2 tag as they come: it reads nothing outside
// them, whatever frame headers, Xing or VBRI headers they hold, and its numbers stay in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/media/mpegaudio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)quillon::id3v2TagSize(bytes);
    // The audio may end before, at or after the block's end.
    const std::int64_t end = size == 0 ? 0 : std::int64_t(size) - std::int64_t(data[0] % 3) * 64 + 64;
    if (const auto audio = quillon::readMpegAudio(bytes, 0, end)) {
        if (audio->sampleRate == 0 || audio->sampleRate > 48000 || audio->channels == 0 ||
            audio->channels > 2)
            std::abort();
    }
    return 0;
}
