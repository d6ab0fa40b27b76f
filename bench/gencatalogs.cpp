// Writes a folder of synthetic catalog files for benchmarks and demos.
//   quillon-gencatalogs OUT_DIR [--volumes N] [--files N] [--folders N] [--seed N] [--data] [--checksums]
//                       [--archive-members N]
// The files, folders and a tenth of .mp3 files with media info are spread over the volumes; names have the
// lengths of real music, photo and document collections. With --data every catalog file gets its volume data
// file: an identity, a description and the exact size and time of every file. With --archive-members N
// (implies --data) about N archive members are added: the first .zip records of every volume become listed
// archives of 100 members each (two folders of 49 files), made from names of their own so the catalog files
// stay the same as without.
#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "core/catalog/catalog.h"
#include "core/catalog/catalogfile.h"
#include "core/catalog/volumename.h"
#include "core/volumedata/archivesection.h"
#include "core/volumedata/volumedatafiles.h"

using namespace quillon;

namespace {

// Volume, folder, file and member names are drawn from these words. Each pick is uniform over the
// array, so adding or removing an entry changes every name a given seed yields.
const char* const kWords[] = {
    "Live",    "Session", "Album",  "Track",   "Holiday", "Summer",  "Winter", "Concert", "Backup",
    "Project", "Report",  "Draft",  "Final",   "Photos",  "Family",  "Garden", "Travel",  "Berlin",
    "Paris",   "London",  "Blue",   "Red",     "Night",   "Morning", "Dance",  "Piano",   "Guitar",
    "Remix",   "Edition", "Volume", "Archive", "Budget",  "Invoice", "Letter", "Notes",   "Setup",
    "Driver",  "Manual",  "Scan",   "Video",   "Mix",     "Jazz",    "Rock",   "Classic", "Best Of",
    "Demo",    "Intro",   "Outro",  "Chapter", "Lesson",
};
// One of these ends every file name that is not an .mp3, and every archive member name. Only names
// ending in ".zip" can become listed archives.
const char* const kExtensions[] = {".jpg", ".txt", ".doc", ".pdf", ".avi",
                                   ".zip", ".exe", ".dll", ".png", ".xls"};
// The artist of every tenth file goes both into its .mp3 name and into its media info.
const char* const kArtists[] = {
    "The Beatles",     "Miles Davis", "Nina Simone",           "Radiohead",  "Kraftwerk",
    "Ella Fitzgerald", "Daft Punk",   "Johann Sebastian Bach", "Portishead", "Björk"};

// Every random choice comes from one seeded Mersenne Twister. The same seed and flags therefore
// give the same output, and any extra call to pick shifts all later names.
class NameMaker {
public:
    explicit NameMaker(std::uint32_t seed) : m_rng(seed) {}
    // Joins minWords to maxWords random words with spaces. In one case of three it appends a
    // number from 1 to 2024, so words(1, 2) may yield "Piano Notes 1987".
    std::string words(int minWords, int maxWords) {
        std::string name;
        const int count = pick(minWords, maxWords);
        for (int i = 0; i < count; ++i) {
            if (i) name += ' ';
            name += kWords[pick(0, int(std::size(kWords)) - 1)];
        }
        if (pick(0, 2) == 0) name += " " + std::to_string(pick(1, 2024));
        return name;
    }
    // Both bounds are inclusive, and lo must not exceed hi.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    std::mt19937& rng() { return m_rng; }

private:
    std::mt19937 m_rng;
};

// Returns the integer after the first occurrence of flag. It returns fallback when the flag is
// absent or is the last argument; a non-numeric value gives 0 through std::atoi.
int argValue(std::vector<std::string>& args, const std::string& flag, int fallback) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == flag) return std::atoi(args[i + 1].c_str());
    }
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    // The first argument must be the output folder, so a flag in that place counts as a missing
    // folder.
    if (args.empty() || args[0].rfind("--", 0) == 0) {
        std::cerr << "usage: quillon-gencatalogs OUT_DIR [--volumes 200] [--files 1000000] [--folders 60000] "
                     "[--seed 1]\n";
        return 2;
    }
    std::string out = args[0];
    // With the trailing separator, the paths below can be built by plain concatenation.
    if (out.back() != '/') out += '/';
    // The clamp keeps at least one volume, which the divisions by volumes below rely on.
    const int volumes = std::max(1, argValue(args, "--volumes", 200));
    const int files = std::max(0, argValue(args, "--files", 1'000'000));
    const int folders = std::max(0, argValue(args, "--folders", 60'000));
    NameMaker names(std::uint32_t(argValue(args, "--seed", 1)));
    const bool withChecksums = std::find(args.begin(), args.end(), "--checksums") != args.end();
    const int archiveMembers = std::max(0, argValue(args, "--archive-members", 0));
    const bool withData =
        withChecksums || archiveMembers > 0 || std::find(args.begin(), args.end(), "--data") != args.end();
    // Member names come from their own fixed-seed maker and draw nothing from names, so the
    // catalog files stay the same with or without archives.
    NameMaker memberNames(7);
    // Ceiling division spreads archiveMembers / 100 archives over the volumes. For 1000 members
    // and 3 volumes, (10 + 2) / 3 gives 4 per volume. A volume with fewer .zip records gets fewer.
    const int archivesPerVolume = (archiveMembers / 100 + volumes - 1) / volumes;
    // Content checksums: every tenth file a copy of an earlier one.
    std::uint64_t contents = 0;
    // Derives two 64-bit halves from one content number, so a repeated number yields an identical
    // checksum. The trailing x | 1 keeps each half nonzero.
    const auto checksumOf = [](std::uint64_t content) {
        const auto mix = [](std::uint64_t x) {
            x ^= x >> 33;
            x *= 0xff51afd7ed558ccdULL;
            x ^= x >> 33;
            return x | 1;
        };
        return ContentChecksum{mix(content), mix(content + 0x9e3779b97f4a7c15ULL)};
    };
    QDir().mkpath(QString::fromStdString(out));

    // Dates are day counts from this base: volume v lies v * 10.5 days later, and folders and
    // files up to 9000 days later.
    const DateTime base = encodeDateTime({1998, 1, 1});
    std::int64_t written = 0;
    for (int v = 0; v < volumes; ++v) {
        Catalog catalog;
        // The "Disc N" prefix keeps volume names distinct even when the random words repeat.
        const std::string volumeName = "Disc " + std::to_string(v + 1) + " " + names.words(1, 2);
        CatalogNode* volume = catalog.addVolume(volumeName, NewFolderData(base + v * 10.5), nullptr);
        TextStore& store = *volume->store();
        // Folders: each hangs below a random earlier node, which gives bushy trees a few levels deep.
        std::vector<CatalogNode*> nodes{volume};
        // The first folders % volumes volumes take one extra, so 10 folders over 3 volumes give 4,
        // 3, 3 and the total is exactly folders.
        const int folderCount = folders / volumes + (v < folders % volumes ? 1 : 0);
        for (int f = 0; f < folderCount; ++f) {
            // nodes holds the volume and every folder made so far, so the parent always exists.
            CatalogNode* parent = nodes[std::size_t(names.pick(0, int(nodes.size()) - 1))];
            // A parent deeper than level 8 is replaced by the volume, which bounds the depth of
            // the tree.
            if (parent->level() > 8) parent = volume;
            nodes.push_back(parent->addFolder(names.words(1, 3), NewFolderData(base + names.pick(0, 9000))));
        }
        const int fileCount = files / volumes + (v < files % volumes ? 1 : 0);
        for (int f = 0; f < fileCount; ++f) {
            CatalogNode* folder = nodes[std::size_t(names.pick(0, int(nodes.size()) - 1))];
            // Adds a fraction of a day in 43200 steps, which is two seconds each.
            const DateTime date = base + names.pick(0, 9000) + names.pick(0, 43199) / 43200.0;
            // At most 2^20 * 64 = 67,108,864.
            const std::int64_t size = std::int64_t(names.pick(0, 1 << 20)) * names.pick(1, 64);
            // Files f = 0, 10, 20 and so on become .mp3 files with the artist and " - title"
            // passed as media info.
            if (f % 10 == 0) {
                const std::string artist = kArtists[names.pick(0, int(std::size(kArtists)) - 1)];
                const std::string title = names.words(1, 4);
                const std::string name =
                    std::to_string(names.pick(1, 20)) + " - " + artist + " - " + title + ".mp3";
                folder->data().Files.push_back(makeFileData(store, name, size, date, artist, " - " + title));
            } else {
                const std::string name =
                    names.words(1, 3) + kExtensions[names.pick(0, int(std::size(kExtensions)) - 1)];
                folder->data().Files.push_back(makeFileData(store, name, size, date));
            }
        }
        const std::string path = out + EncodeVolumeName(volumeName).fileName + ".qvl";
        // The first failed write ends the run with status 1 and leaves earlier files in place.
        if (Status s = writeVolumeFile(path, *volume, "LABEL", "/media/cdrom/"); !s) {
            std::cerr << s.message << '\n';
            return 1;
        }
        if (withData) {
            // The details in record order: each folder's files, then its sub-folders, as the writer wrote
            // them.
            std::vector<FileDetail> details;
            // Filled only with --checksums, with one entry per file in the same order as details.
            std::vector<ContentChecksum> checksums;
            std::vector<ArchiveContents> archives;
            // A depth-first walk with an explicit stack yields each folder's files before its
            // sub-folders.
            std::vector<const CatalogNode*> stack{volume};
            while (!stack.empty()) {
                const CatalogNode* node = stack.back();
                stack.pop_back();
                for (const TFileData& file : node->data().Files) {
                    // Only the first archivesPerVolume .zip records met in this order become
                    // archives.
                    if (int(archives.size()) < archivesPerVolume && file.Name().ends_with(".zip")) {
                        ArchiveContents& archive = archives.emplace_back();
                        // The .zip's own detail is pushed just after this, so its index is
                        // details.size() at this point.
                        archive.ordinal = details.size();
                        // Each of the two folders is followed by its 49 files, giving 100 entries
                        // per archive. Each file refers to its folder by the index at.
                        for (std::uint32_t folder = 0; folder < 2; ++folder) {
                            const auto at = std::uint32_t(archive.listing.entries.size());
                            archive.listing.entries.push_back({ArchiveEntry::kRoot, true,
                                                               memberNames.words(1, 2), 0,
                                                               1'500'000'000'000'000'000});
                            for (int m = 0; m < 49; ++m) {
                                archive.listing.entries.push_back(
                                    {at, false,
                                     memberNames.words(1, 3) +
                                         kExtensions[memberNames.pick(0, int(std::size(kExtensions)) - 1)],
                                     std::uint64_t(memberNames.pick(0, 1 << 20)),
                                     1'500'000'000'000'000'000 + std::int64_t(m) * 1'000'000'000});
                            }
                        }
                    }
                    // The exact time converts days to whole seconds, then to nanoseconds, and adds
                    // a fixed sub-second part.
                    details.push_back({std::uint64_t(file.SizeKB) * 1024 - 100,
                                       std::int64_t(file.Date * 86400.0) * 1'000'000'000 + 123'456'789});
                    if (withChecksums) {
                        // contents is shared by all volumes, so about one file in ten reuses an
                        // earlier number from any volume and duplicates span volumes. The very
                        // first file cannot be a copy.
                        const bool copy = contents > 0 && names.pick(0, 9) == 0;
                        checksums.push_back(
                            checksumOf(copy ? std::uint64_t(names.pick(0, int(contents - 1))) : contents++));
                    }
                }
                // Children are pushed in reverse so that they pop first to last, matching the
                // writer's record order.
                for (auto it = node->children().rbegin(); it != node->children().rend(); ++it)
                    stack.push_back(it->get());
            }
            VolumeIdentity identity;
            // The number appended to the uuid differs for each v, so every volume's identity is
            // distinct.
            identity.uuid = "2f1c9a7e-0000-4000-8000-" + std::to_string(100000000000 + v);
            identity.fsLabel = "DISC" + std::to_string(v + 1);
            identity.fsType = "iso9660";
            identity.kind = VolumeKind::Optical;
            identity.capacity = 4'700'000'000;
            identity.freeBytes = 0;
            identity.mountPoint = "/media/cdrom";
            // Volumes are marked as cataloged one second apart.
            identity.catalogedAtNs = 1'700'000'000'000'000'000 + std::int64_t(v) * 1'000'000'000;
            volume->volumeData()->description =
                "Shelf " + std::to_string(v % 12 + 1) + ", box " + std::to_string(v);
            // The data file's name is derived from the same catalog file name used for path.
            const std::string data = out + volumeDataFileName(EncodeVolumeName(volumeName).fileName + ".qvl");
            ExtraSections extra;
            if (withChecksums) extra.emplace_back(SectionType::Checksums, ChecksumSection::encode(checksums));
            if (archiveMembers > 0)
                extra.emplace_back(SectionType::Archives, ArchiveSection::encode(archives));
            if (Status s = writeVolumeData(data, path, *volume, identity, details, {}, extra); !s) {
                std::cerr << s.message << '\n';
                return 1;
            }
        }
        // Counts the files actually made. Like the folder count, the per-volume file counts add up
        // to exactly files.
        written += fileCount;
    }
    std::cout << volumes << " catalogs, " << folders << " folders, " << written << " files in " << out
              << '\n';
    return 0;
}
