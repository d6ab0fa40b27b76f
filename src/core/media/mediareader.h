#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/media/mediadetail.h"

namespace quillon {

// Which reader a file name calls for, by its extension in any letter case.
enum class MediaFamily { None, Audio, Photo, Video };
MediaFamily mediaFamilyOf(std::string_view name);

// The media detail of the file at path, read by the reader its name calls for (TagLib for audio, exiv2 for
// photos, FFmpeg's libavformat for videos); nothing when the name calls for none or nothing could be read. A
// damaged file gives what could be read of it: the libraries' exceptions stop here.
std::optional<MediaDetail> readMediaDetail(const std::string& path);
// The same for the file name in the folder open as folderFd: no full path is needed.
std::optional<MediaDetail> readMediaDetailAt(int folderFd, std::string_view name);
// The same over a file's bytes in memory; name gives the extension.
std::optional<MediaDetail> readMediaDetailFromBytes(std::string_view bytes, std::string_view name);

}  // namespace quillon
