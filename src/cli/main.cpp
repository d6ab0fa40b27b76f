// quillon-cli: the scripting face of the catalog engine.
#include <QCoreApplication>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/clicontext.h"
#include "core/version.h"

using namespace quillon::cli;

namespace {

// Printed to stdout for --help; on any usage error it goes to stderr with exit status kUsage.
constexpr const char* kUsageText =
    "usage: quillon-cli [--catalogs DIR] COMMAND [ARGS]\n"
    "       quillon-cli --help | --version\n"
    "commands:\n"
    "  volumes [--json]           the volumes with their date, folder, file and KB counts; --json adds the\n"
    "                             label, source, disk identity, capacity, free space and description\n"
    "  ls [PATH] [--json]         the contents of a node (\"My Catalogs\", \"Disk1:\\\", \"Disk1:\\A\\B\")\n"
    "  media FILE... [--json]     the artist and title that cataloging would store for each file;\n"
    "                             --json: one object per file with its media details (\"info\")\n"
    "  catalog SOURCE --name NAME [--label TEXT] [--replace] [--again] [--checksums] [--archives]\n"
    "                             catalogs the folder SOURCE as the volume NAME; --replace answers Yes to\n"
    "                             replacing a volume of the same name, --again to cataloging a folder "
    "again;\n"
    "                             --checksums reads every file's content and keeps its checksum;\n"
    "                             --archives lists the members of zip, 7z, rar, tar, ISO and other\n"
    "                             archives, which ls and search then enter like folders\n"
    "  rename OLD NEW [--replace] gives the volume OLD the name NEW; --replace answers Yes to replacing\n"
    "                             another volume of the same name\n"
    "  delete NAME [--force]      deletes the volume NAME; --force deletes it also when its catalog file\n"
    "                             cannot be deleted\n"
    "  describe NAME [TEXT]       sets the description of the volume NAME, or prints it without TEXT\n"
    "  search [--in SCOPE] [--name PATTERN] [--artist TEXT] [--title TEXT]\n"
    "         [--last-months N | --last-days N | --between FROM TO] [--at-least KB | --at-most KB]\n"
    "         [--sort name|volume|path|size|modified|media] [--desc] [--json] [--report FILE]\n"
    "                             files and folders that meet the criteria, in the results view's order\n"
    "  match MASK NAME...         \"fits\" or \"no\" for each name\n"
    "  online [--json]            the volumes whose disk is on hand, each with the folder where it is now\n"
    "  where PATH                 the file-system path of a cataloged file or folder (\"Disk1:\\A\\b.txt\")\n"
    "                             when its volume is online\n"
    "  update NAME [--json] [--checksums]\n"
    "                             scans the volume NAME again from its disk, which must be online, and\n"
    "                             writes its catalog when anything changed; prints one line per file or\n"
    "                             folder added (+), removed (-) or changed in size or date (~), then the\n"
    "                             counts; an MP3 whose tag changed but whose size and date did not keeps\n"
    "                             its old artist and title; checksums are kept, read anew only for files\n"
    "                             changed in size or time (--checksums starts them on a volume without)\n"
    "  verify NAME [--json]       reads the online volume NAME again and compares it with its catalog: one\n"
    "                             line per file or folder missing, new or changed, and per file damaged\n"
    "                             (same size and date, another checksum); exit status 4 when any differs\n"
    "  duplicates [--json] [--min-size KB] [--by checksum|name-size]\n"
    "                             groups of identical files across all volumes, most space wasted first;\n"
    "                             volumes without checksums are grouped by name and size as probable\n"
    "Rows are printed one per line with tab-separated fields; names that hold a tab or a line break make\n"
    "such lines ambiguous: use --json for them. A folder whose name holds \"\\\" cannot be reached by a\n"
    "path string (ls PATH, search --in), where \"\\\" separates the names.\n";

// A command name is matched exactly against the first word that does not start with "--".
struct Command {
    const char* name;
    int (*run)(CliContext&);
};

constexpr Command kCommands[] = {
    {"volumes", runVolumes},       {"ls", runLs},         {"media", runMedia},       {"catalog", runCatalog},
    {"rename", runRename},         {"delete", runDelete}, {"describe", runDescribe}, {"search", runSearch},
    {"match", runMatch},           {"online", runOnline}, {"where", runWhere},       {"update", runUpdate},
    {"duplicates", runDuplicates}, {"verify", runVerify},
};

}  // namespace

// Takes the global options, picks the catalog folder, then runs the named command with the
// remaining words and returns its exit status.
int main(int argc, char** argv) {
    // The Qt application object lives for the whole run, as the commands use Qt classes such as
    // QFile and the code pages.
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string catalogFolder;
    bool folderGiven = false;
    // Global options are read only before the command name. Anything starting with "--" after it
    // belongs to the command.
    while (!args.empty() && args.front().compare(0, 2, "--") == 0) {
        // A trailing "--catalogs" without a folder is not taken here and falls through to the
        // usage error.
        if (args.front() == "--catalogs" && args.size() >= 2) {
            catalogFolder = args[1];
            folderGiven = true;
            args.erase(args.begin(), args.begin() + 2);
        } else if (args.front() == "--help") {
            std::cout << kUsageText;
            return kSuccess;
        } else if (args.front() == "--version") {
            std::cout << "quillon-cli " QUILLON_VERSION "\n";
            return kSuccess;
        } else {
            std::cerr << kUsageText;
            return kUsage;
        }
    }
    if (args.empty()) {
        std::cerr << kUsageText;
        return kUsage;
    }
    // The folder path is joined to file names by plain concatenation, so it needs its separator.
    if (folderGiven && !catalogFolder.empty() && catalogFolder.back() != '/') catalogFolder += '/';
    // The default folder is computed only when none is given, so ProgramFolder is not touched
    // otherwise.
    if (!folderGiven) catalogFolder = defaultCatalogFolder();

    // The name is copied before it is erased from the arguments.
    const std::string name = args.front();
    args.erase(args.begin());
    for (const Command& command : kCommands) {
        if (name == command.name) {
            // The arguments are moved into the context, and the return right after means the
            // emptied vector is never read again.
            CliContext context(catalogFolder, std::move(args));
            return command.run(context);
        }
    }
    // An unknown command prints its name followed by the usage text.
    std::cerr << "quillon-cli: unknown command " << name << '\n' << kUsageText;
    return kUsage;
}
