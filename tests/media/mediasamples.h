#pragma once

#include <string>
#include <vector>

namespace quillon::test {

// Small media files made on the spot: a bare stream of each audio format written byte by byte, tagged through
// TagLib's own writers, and a JPEG given EXIF data through exiv2's. What each was given is what a reader
// should find.
struct MediaSample {
    std::string name;  // the file name; its extension names the format
    std::string artist;
    std::string title;
    std::string album;
    unsigned track = 0;
    unsigned year = 0;
    unsigned seconds = 0;  // of audio
    unsigned width = 0;    // of a photo
    unsigned height = 0;
    std::string taken;  // as EXIF writes it, "YYYY:MM:DD HH:MM:SS"
    std::string make;
    std::string model;
};

// One tagged sample of each audio format (FLAC, Ogg Vorbis, Opus, M4A, MP3, WAV, AIFF) and a JPEG photo.
std::vector<MediaSample> mediaSamples();
// An MP4 video: an H.264 track of the sample's size and length, without frames worth decoding.
MediaSample videoSample();

// The untagged file of the sample's format; false when it cannot be written.
bool writeBareMedia(const MediaSample& sample, const std::string& path);
// The file tagged as the sample says; false when a step fails.
bool writeMediaSample(const MediaSample& sample, const std::string& path);

}  // namespace quillon::test
