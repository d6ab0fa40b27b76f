// Writes the tagged media samples into a folder, for the command-line checks; with --seeds, the fuzz target's
// seeds instead: each file without audio (so small), after the byte that picks its reader.
//   make_media_samples FOLDER [--seeds]
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/mediasamples.h"

namespace {

// The index of the file's name in the fuzz target's list, as its first byte.
bool prefix(const std::string& path) {
    static const char* const kExtensions[] = {"flac", "ogg", "opus", "m4a", "mp3", "wav", "aiff",
                                              "JPG",  "",    "",     "",    "",    "",    "",
                                              "",     "",    "",     "",    "mp4"};
    const std::string ext = path.substr(path.rfind('.') + 1);
    for (std::size_t i = 0; i < std::size(kExtensions); ++i) {
        if (ext != kExtensions[i]) continue;
        std::ifstream in(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        std::ofstream(path, std::ios::binary | std::ios::trunc) << char(i) << bytes;
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const bool seeds = argc == 3 && std::string(argv[2]) == "--seeds";
    if (argc != 2 && !seeds) {
        std::fputs("usage: make_media_samples FOLDER [--seeds]\n", stderr);
        return 2;
    }
    std::vector<quillon::test::MediaSample> samples = quillon::test::mediaSamples();
    samples.push_back(quillon::test::videoSample());
    for (quillon::test::MediaSample sample : samples) {
        const std::string path = std::string(argv[1]) + "/" + sample.name;
        // An MP3 file needs frames for TagLib to take it: one second of them.
        if (seeds) sample.seconds = sample.name.ends_with(".mp3") || sample.name.ends_with(".mp4") ? 1 : 0;
        if (!quillon::test::writeMediaSample(sample, path) || (seeds && !prefix(path))) {
            std::fprintf(stderr, "cannot write %s\n", sample.name.c_str());
            return 1;
        }
    }
    return 0;
}
