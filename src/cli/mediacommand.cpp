// The media info that cataloging would store for each file.
#include <iostream>

#include "cli/clicontext.h"
#include "core/cataloging/id3tag.h"

namespace quillon::cli {

int runMedia(CliContext& context) {
    if (!context.checkNoUnknownOptions() || context.args().empty()) {
        return context.fail(kUsage, "usage: quillon-cli media FILE...");
    }
    for (const std::string& path : context.args()) {
        const MediaText media = ReadMediaInfo(path);
        std::cout << media.Artist << '\t' << media.Title << '\n';
    }
    std::cout << std::flush;
    return kSuccess;
}

}  // namespace quillon::cli
