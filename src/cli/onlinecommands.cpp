// The commands about disks on hand: which volumes are online, where a cataloged file is now.
#include <iostream>

#include "cli/clicontext.h"
#include "cli/json.h"
#include "core/catalog/nodepath.h"
#include "core/online/onlinevolumes.h"

namespace quillon::cli {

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
    if (!item.node || item.node->level() == 0) return context.fail(kError, std::string(kPathNotFound));
    const CatalogNode& volume = *item.node->volume();
    const SystemMountTable mounts;
    const std::optional<std::string> folder = OnlineVolumes(mounts).locate(*volume.volumeData());
    if (!folder) return context.fail(kError, notOnlineText(volume.text()));
    std::cout << fileSystemPath(*folder, *item.node, item.file) << '\n' << std::flush;
    return kSuccess;
}

}  // namespace quillon::cli
