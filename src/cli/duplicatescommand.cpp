// The duplicates command: groups of identical files across all volumes.
#include <charconv>
#include <iostream>

#include "cli/clicontext.h"
#include "cli/json.h"
#include "core/catalog/catalogchanges.h"
#include "core/catalog/nodepath.h"
#include "core/catalog/volumefiles.h"
#include "core/duplicates/duplicatefinder.h"
#include "core/volumedata/volumedatafiles.h"

namespace quillon::cli {

namespace {

// One usage text serves every option error of the command.
constexpr const char* kDuplicatesUsage =
    "usage: quillon-cli duplicates [--json] [--min-size KB] [--by checksum|name-size]";

}  // namespace

int runDuplicates(CliContext& context) {
    const bool json = context.takeFlag("--json");
    std::string minSize;
    std::string by = "checksum";
    const bool hasMinSize = context.takeOption("--min-size", minSize);
    // When --by has no value, by keeps "checksum" and the usage error surfaces at
    // checkNoUnknownOptions below.
    context.takeOption("--by", by);
    DuplicateOptions options;
    if (by == "name-size") {
        options.key = DuplicateKey::NameSize;
    } else if (by != "checksum") {
        return context.fail(kUsage, kDuplicatesUsage);
    }
    if (hasMinSize) {
        std::uint64_t kb = 0;
        // The number must use up the whole text, so "12k", "-1" and "" are rejected. The cap
        // UINT64_MAX >> 10 keeps kb * 1024 from overflowing.
        const auto [end, error] = std::from_chars(minSize.data(), minSize.data() + minSize.size(), kb);
        if (error != std::errc() || end != minSize.data() + minSize.size() || kb > (UINT64_MAX >> 10))
            return context.fail(kUsage, kDuplicatesUsage);
        // For example, "10" gives 10240 bytes, and "0" becomes 1 byte, the smallest minimum
        // allowed.
        options.minimumSize = std::max<std::uint64_t>(1, kb * 1024);
    }
    if (!context.checkNoUnknownOptions() || !context.args().empty())
        return context.fail(kUsage, kDuplicatesUsage);

    Catalog& catalog = context.loadCatalogs();
    CatalogChanges changes(catalog);
    // Finds each volume's data file path by its name in the catalog folder.
    const VolumeFiles files(changes, context.catalogFolder());
    const std::vector<DuplicateGroup> groups = findDuplicates(
        catalog,
        [&](const CatalogNode& volume) {
            VolumeContents contents;
            const std::string dataPath = files.volumeDataPath(volume.text());
            if (dataPath.empty()) return contents;
            contents.details = readFileDetails(dataPath, volume);
            contents.checksums = readChecksums(dataPath, volume);
            return contents;
        },
        options);

    // The plain text is built for all groups at once by duplicatesText; the loop below adds output
    // only in JSON.
    std::string out = json ? std::string() : duplicatesText(groups);
    for (const DuplicateGroup& group : groups) {
        if (json) {
            out += "{\"size\":" + std::to_string(group.size) +
                   ",\"copies\":" + std::to_string(group.copies.size()) +
                   ",\"waste\":" + std::to_string(group.waste()) + ",\"files\":[";
            for (std::size_t i = 0; i < group.copies.size(); ++i) {
                const FileRef& ref = group.copies[i];
                // Each copy but the first is preceded by a comma.
                out += i ? ",{\"volume\":" : "{\"volume\":";
                out +=
                    jsonString(ref.folder->volume()->text()) + ",\"path\":" + jsonString(copyPath(ref)) + "}";
            }
            out += "],\"probable\":";
            // A probable group is reported so scripts can tell name-and-size matches from checksum
            // matches.
            out += group.probable ? "true}\n" : "false}\n";
        }
    }
    std::cout << out << std::flush;
    return kSuccess;
}

}  // namespace quillon::cli
