// MP3 files come from anywhere: the tag readers take any bytes, never read past them, and what they keep of a
// file stays within the bounds of the frames it comes from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/cataloging/id3tag.h"

using namespace quillon;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TID3v2 tag;
    if (!tag.ReadFromBytes(bytes) && size >= 10) std::abort();
    if (tag.Size < 0 || std::size_t(tag.Size) > size) std::abort();
    TID3v1Tag v1;
    ReadID3v1FromBytes(bytes, v1);
    if (v1.Exists && size < 128) std::abort();
    (void)CleanID3v1Text(bytes.substr(0, 30));
    (void)DecodeFrameText(bytes.substr(0, 600));

    const MediaText media = ReadMediaInfoFromBytes(bytes, "Some Song.mp3");
    // At most 500 bytes of a frame are read; converted to the code page a byte takes at most three (an
    // invalid one becomes U+FFFD in UTF-8).
    if (media.Artist.size() > 3 * 500 || media.Title.size() > 3 + 3 * 500) std::abort();
    if (!media.Title.empty() && media.Title.compare(0, 3, " - ") != 0) std::abort();
    return 0;
}
