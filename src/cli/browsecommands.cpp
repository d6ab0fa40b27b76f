// The browsing commands: the volumes of the catalog folder and the contents of one node.
#include <iostream>
#include <optional>

#include "cli/clicontext.h"
#include "cli/json.h"
#include "cli/mediajson.h"
#include "core/catalog/nodepath.h"
#include "core/lists/contentsrows.h"
#include "core/lists/rowsort.h"
#include "core/online/onlinevolumes.h"
#include "core/text/codepage.h"
#include "core/text/localeformat.h"
#include "core/volumedata/mediadetails.h"
#include "core/volumedata/volumedata.h"

namespace quillon::cli {

namespace {

// An absent text prints as the JSON literal null, while a present but empty text stays "".
std::string jsonTextOrNull(const std::optional<std::string>& text) {
    return text ? jsonString(*text) : std::string("null");
}

// An empty text is unknown.
std::string jsonKnownText(std::string_view text) {
    return text.empty() ? std::string("null") : jsonString(text);
}

// Numbers go out unquoted as decimal digits; an absent one is null.
std::string jsonNumberOrNull(const std::optional<std::uint64_t>& number) {
    return number ? std::to_string(*number) : std::string("null");
}

// What the volume's catalog file header and volume data file say, as fields to follow the counts.
std::string volumeDataFields(const VolumeData& data) {
    // When the volume data carries no identity, a default-constructed one is read instead, so
    // every identity key is still written from its default values.
    const VolumeIdentity unknown;
    const VolumeIdentity& id = data.identity ? *data.identity : unknown;
    // Each field starts with a comma because the result is appended after the kb count inside an
    // object that is already open.
    return ",\"label\":" + jsonTextOrNull(data.label) + ",\"source\":" + jsonTextOrNull(data.sourcePath) +
           ",\"uuid\":" + jsonKnownText(id.uuid) + ",\"fs_label\":" + jsonKnownText(id.fsLabel) +
           ",\"fs\":" + jsonKnownText(id.fsType) + ",\"kind\":" + jsonKnownText(volumeKindName(id.kind)) +
           ",\"capacity\":" + jsonNumberOrNull(id.capacity) + ",\"free\":" + jsonNumberOrNull(id.freeBytes) +
           ",\"description\":" + jsonKnownText(data.description);
}

}  // namespace

// Prints one line per child of the catalog root: a JSON object per line with --json, else name,
// date, folders, files and KB separated by tabs. Any positional argument is a usage error.
int runVolumes(CliContext& context) {
    const bool json = context.takeFlag("--json");
    if (!context.checkNoUnknownOptions() || !context.args().empty()) {
        return context.fail(kUsage, "usage: quillon-cli volumes [--json]");
    }
    Catalog& catalog = context.loadCatalogs();
    const LocaleFormat& format = activeLocaleFormat();
    // The mount table is read once for the whole listing; locate gives each volume's current
    // folder, printed as null when it finds none.
    const SystemMountTable mounts;
    const OnlineVolumes online(mounts);
    std::string out;
    for (const auto& volume : catalog.root().children()) {
        const SubtreeCounts counts = countSubtree(*volume);
        if (json) {
            const std::optional<std::string> folder = online.locate(*volume->volumeData());
            // The cataloged date is ISO text in JSON but the locale's date format in the plain
            // output.
            out += "{\"name\":" + jsonString(volume->text()) + ",\"cataloged\":\"" +
                   isoText(volume->data().Date) + "\",\"folders\":" + std::to_string(counts.folders) +
                   ",\"files\":" + std::to_string(counts.files) + ",\"kb\":" + std::to_string(counts.kb) +
                   volumeDataFields(*volume->volumeData()) +
                   ",\"online\":" + (folder ? jsonString(*folder) : std::string("null")) + "}\n";
        } else {
            out += volume->text() + '\t' + toBytes(format.dateText(volume->data().Date)) + '\t' +
                   std::to_string(counts.folders) + '\t' + std::to_string(counts.files) + '\t' +
                   std::to_string(counts.kb) + '\n';
        }
    }
    std::cout << out << std::flush;
    return kSuccess;
}

// Takes at most one path; without one the root node (Catalog::kRootText) is listed. A path that
// resolves to no node fails with kError and kPathNotFound.
int runLs(CliContext& context) {
    const bool json = context.takeFlag("--json");
    if (!context.checkNoUnknownOptions() || context.args().size() > 1) {
        return context.fail(kUsage, "usage: quillon-cli ls [PATH] [--json]");
    }
    const std::string path = context.args().empty() ? std::string(Catalog::kRootText) : context.args()[0];
    Catalog& catalog = context.loadCatalogs();
    const CatalogNode* node = resolveNodePath(catalog, path);
    if (!node) return context.fail(kError, std::string(kPathNotFound));

    std::vector<ContentsRow> rows = contentsRows(catalog, *node);
    // The contents view's order at start: folders first, then by name.
    sortRows(rows, SortState{});
    const LocaleFormat& format = activeLocaleFormat();
    std::string out;
    for (const ContentsRow& row : rows) {
        // Media text is written only for a file row whose MediaInfo is set.
        const bool media = row.file && row.file->MediaInfo;
        if (json) {
            // A row without a file is a volume when its node sits at level 1, else a folder.
            const char* kind = row.file ? "file" : (row.node->level() == 1 ? "volume" : "folder");
            out += "{\"kind\":\"";
            out += kind;
            out += "\",\"name\":" + jsonString(row.name()) +
                   ",\"kb\":" + (row.file ? std::to_string(row.file->SizeKB) : std::string("null")) +
                   ",\"modified\":\"" + isoText(row.date()) +
                   "\",\"media\":" + (media ? jsonString(mediaText(*row.file)) : "null") +
                   ",\"info\":" + jsonMediaInfo(row.file ? mediaDetailOf(*node, *row.file) : nullptr);
            // The archive and in_archive keys appear only when true and are absent otherwise.
            if (row.archive) out += ",\"archive\":true";
            if (row.member) out += ",\"in_archive\":true";
            out += "}\n";
        } else {
            out += row.name();
            out += '\t';
            // Folders show kSubDirText in the size column.
            out += row.file ? toBytes(format.sizeText(row.file->SizeKB)) : std::string(kSubDirText);
            out += '\t' + toBytes(format.dateText(row.date())) + '\t';
            // The media column stays empty for folders, but its tab is still written, so every
            // line has four fields.
            if (row.file) out += mediaText(*row.file);
            out += '\n';
        }
    }
    // The whole listing is built in one string and written once, then flushed.
    std::cout << out << std::flush;
    return kSuccess;
}

}  // namespace quillon::cli
