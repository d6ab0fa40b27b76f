// Writes the tagged media samples into a folder, for the command-line checks:
//   make_media_samples FOLDER
#include <cstdio>
#include <string>

#include "media/mediasamples.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_media_samples FOLDER\n", stderr);
        return 2;
    }
    for (const quillon::test::MediaSample& sample : quillon::test::mediaSamples()) {
        if (!quillon::test::writeMediaSample(sample, std::string(argv[1]) + "/" + sample.name)) {
            std::fprintf(stderr, "cannot write %s\n", sample.name.c_str());
            return 1;
        }
    }
    return 0;
}
