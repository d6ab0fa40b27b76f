// The media info that cataloging would store for each file.
#include <iostream>

#include "cli/clicontext.h"
#include "cli/json.h"
#include "cli/mediajson.h"
#include "core/catalog/catalog.h"
#include "core/cataloging/id3tag.h"
#include "core/media/mediareader.h"

namespace quillon::cli {

int runMedia(CliContext& context) {
    const bool json = context.takeFlag("--json");
    if (!context.checkNoUnknownOptions() || context.args().empty()) {
        return context.fail(kUsage, "usage: quillon-cli media FILE... [--json]");
    }
    std::string out;
    for (const std::string& path : context.args()) {
        const std::optional<MediaDetail> detail = readMediaDetail(path);
        // An MP3 file's artist and title follow the catalog file's own rules; other audio files show those
        // of their tags.
        MediaText media;
        if (hasMp3Extension(path)) {
            media = ReadMediaInfo(path);
        } else if (detail && detail->tagged()) {
            media = {detail->artist, " - " + detail->title};
        }
        const bool known = hasMp3Extension(path) || (detail && detail->tagged());
        if (json) {
            out += "{\"file\":" + jsonString(path) +
                   ",\"media\":" + (known ? jsonString(media.Artist + media.Title) : std::string("null")) +
                   ",\"info\":" + jsonMediaInfo(detail && !detail->empty() ? &*detail : nullptr) + "}\n";
        } else {
            out += media.Artist + '\t' + media.Title + '\n';
        }
    }
    std::cout << out << std::flush;
    return kSuccess;
}

}  // namespace quillon::cli
