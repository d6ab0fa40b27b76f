// The commands about disks on hand: which volumes are online, where a cataloged file is now, and the update
// of a volume from its disk.
#include <iostream>
#include <optional>

#include "cli/clicontext.h"
#include "cli/json.h"
#include "core/archives/archivenodes.h"
#include "core/catalog/nodepath.h"
#include "core/online/onlinevolumes.h"
#include "core/online/volumeupdater.h"

namespace quillon::cli {

// Prints one line for each top-level volume whose disk the mount table shows, with the volume's
// name and its folder. Volumes that are not found are skipped without a message. An empty result
// still succeeds.
int runOnline(CliContext& context) {
    const bool json = context.takeFlag("--json");
    if (!context.checkNoUnknownOptions() || !context.args().empty())
        return context.fail(kUsage, "usage: quillon-cli online [--json]");
    Catalog& catalog = context.loadCatalogs();
    const SystemMountTable mounts;
    const OnlineVolumes online(mounts);
    std::string out;
    for (const auto& volume : catalog.root().children()) {
        const std::optional<std::string> folder = online.locate(*volume->volumeData());
        // A volume that gives no folder is not online and gets no line.
        if (!folder) continue;
        if (json)
            out += "{\"name\":" + jsonString(volume->text()) + ",\"path\":" + jsonString(*folder) + "}\n";
        else
            out += volume->text() + '\t' + *folder + '\n';
    }
    std::cout << out << std::flush;
    return kSuccess;
}

int runWhere(CliContext& context) {
    if (!context.checkNoUnknownOptions() || context.args().size() != 1)
        return context.fail(kUsage, "usage: quillon-cli where PATH");
    Catalog& catalog = context.loadCatalogs();
    const CatalogItem item = resolveItemPath(catalog, context.args()[0]);
    // A path that resolves to nothing, or to a level-0 node, has no volume to locate, so it is
    // reported as not found.
    if (!item.node || item.node->level() == 0) return context.fail(kError, std::string(kPathNotFound));
    const CatalogNode& volume = *item.node->volume();
    const SystemMountTable mounts;
    const std::optional<std::string> folder = OnlineVolumes(mounts).locate(*volume.volumeData());
    if (!folder) return context.fail(kError, notOnlineText(volume.text()));
    // Joins the folder where the volume now is with the item's place inside it. item.file is
    // passed along, so a path that names a file gives that file's own path.
    std::cout << fileSystemPath(*folder, *item.node, item.file) << '\n' << std::flush;
    return kSuccess;
}

namespace {

// An update asks nothing; its messages go to stderr as they come.
class UpdateMessages final : public ScanObserver {
public:
    // Every question gets No, so an update never goes ahead with anything that it would need to
    // ask about.
    bool ask(Question, std::string_view) override { return false; }
    void error(std::string_view message) override { std::cerr << message << '\n'; }
};

const char* changeName(VolumeChange::Kind kind) {
    switch (kind) {
        case VolumeChange::Kind::Added:
            return "added";
        case VolumeChange::Kind::Removed:
            return "removed";
        case VolumeChange::Kind::Changed:
            return "changed";
    }
    // Reached only for a value outside the three handled kinds; that change is written with an
    // empty name.
    return "";
}

// Runs an update (or a verification) of the volume named by the one argument, printing its messages; the
// result, or nothing when the volume is unknown (said already).
std::optional<UpdateResult> runUpdater(CliContext& context, bool checksums, bool verifyOnly) {
    // The callers have already checked that exactly one argument is given.
    const std::string& name = context.args()[0];
    Catalog& catalog = context.loadCatalogs();
    CatalogNode* volume = nullptr;
    // The loop does not stop at a match, so when volume names repeat, the last volume of that name
    // is the one used.
    for (const auto& child : catalog.root().children()) {
        if (child->text() == name) volume = child.get();
    }
    if (!volume) {
        // fail prints the message here. The empty result tells the caller to return kError without
        // printing again.
        context.fail(kError, "Volume not found: " + name);
        return std::nullopt;
    }
    UpdateMessages messages;
    VolumeUpdater updater(catalog, messages);
    UpdateRequest request;
    request.volume = volume;
    request.catalogFolder = context.catalogFolder();
    request.checksums = checksums;
    request.verifyOnly = verifyOnly;
    return updater.run(request);
}

}  // namespace

int runUpdate(CliContext& context) {
    const bool json = context.takeFlag("--json");
    const bool checksums = context.takeFlag("--checksums");
    if (!context.checkNoUnknownOptions() || context.args().size() != 1)
        return context.fail(kUsage, "usage: quillon-cli update NAME [--json] [--checksums]");
    // Runs a real update. The --checksums flag is passed through, and verifyOnly is false.
    const std::optional<UpdateResult> run = runUpdater(context, checksums, false);
    if (!run) return kError;
    const UpdateResult& result = *run;
    if (result.outcome != UpdateOutcome::Updated && result.outcome != UpdateOutcome::Unchanged)
        return kError;  // the message has been printed
    std::string out;
    if (json) {
        // Each change becomes one JSON line with its kind and path. The unreadable-archive count
        // is only given in the text form.
        for (const VolumeChange& change : result.comparison.changes) {
            out += "{\"change\":\"";
            out += changeName(change.kind);
            out += "\",\"kind\":\"";
            out += change.folder ? "folder" : "file";
            out += "\",\"path\":" + jsonString(change.path) + "}\n";
        }
    } else {
        out = changeListText(result.comparison);
        // The count line is added only when some archives could not be read.
        if (result.unreadableArchives > 0) out += unreadableArchivesText(result.unreadableArchives) + '\n';
    }
    std::cout << out << std::flush;
    return kSuccess;
}

// Runs the updater in verify-only mode. Only the Unchanged outcome counts as a finished
// verification. The exit code is kSuccess when verifiedWhole holds and kDiffers otherwise, so a
// script can tell differences apart from failures, which give kError.
int runVerify(CliContext& context) {
    const bool json = context.takeFlag("--json");
    if (!context.checkNoUnknownOptions() || context.args().size() != 1)
        return context.fail(kUsage, "usage: quillon-cli verify NAME [--json]");
    const std::optional<UpdateResult> run = runUpdater(context, false, true);
    if (!run) return kError;
    const UpdateResult& result = *run;
    if (result.outcome != UpdateOutcome::Unchanged) return kError;  // the message has been printed

    std::string out;
    if (json) {
        for (const VolumeChange& change : result.comparison.changes) {
            out += std::string("{\"difference\":\"") + differenceName(change.kind) + "\",\"kind\":\"" +
                   (change.folder ? "folder" : "file") + "\",\"path\":" + jsonString(change.path) + "}\n";
        }
        // Damaged files come after the differences, each as a file row whose difference is
        // "damaged".
        for (const std::string& path : result.damaged)
            out += "{\"difference\":\"damaged\",\"kind\":\"file\",\"path\":" + jsonString(path) + "}\n";
    } else {
        out = verificationText(result);
    }
    std::cout << out << std::flush;
    return verifiedWhole(result) ? kSuccess : kDiffers;
}

}  // namespace quillon::cli
