#include "core/cataloging/mediascan.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "core/media/mediareader.h"

namespace quillon {

MediaDetailReader defaultMediaDetailReader() {
    return [](int folderFd, std::string_view name) { return readMediaDetailAt(folderFd, name); };
}

bool readVolumeMedia(const std::string& root, const CatalogNode& volume, const MediaDetailReader& read,
                     const std::atomic<bool>& cancel, std::vector<MediaEntry>& entries) {
    entries.clear();
    if (!read) return true;
    struct Pending {
        const CatalogNode* node;
        std::string path;
    };
    std::vector<Pending> stack{{&volume, root}};
    while (!stack.empty()) {
        Pending at = std::move(stack.back());
        stack.pop_back();
        const std::vector<TFileData>& records = at.node->data().Files;
        const bool any = std::any_of(records.begin(), records.end(), [](const TFileData& file) {
            return mediaFamilyOf(file.Name()) != MediaFamily::None;
        });
        // A folder too deep for a path, or one kept under a joined name, is not opened: its files keep no
        // media details.
        const int fd =
            any ? ::open(at.path.empty() ? "/" : at.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        for (std::size_t i = 0; fd >= 0 && i < records.size(); ++i) {
            const std::string_view name = records[i].Name();
            if (mediaFamilyOf(name) == MediaFamily::None) continue;
            if (cancel.load(std::memory_order_relaxed)) {
                ::close(fd);
                return false;
            }
            std::optional<MediaDetail> detail = read(fd, name);
            if (!detail || detail->empty()) continue;
            entries.push_back({at.node->firstFileOrdinal() + i, std::move(*detail)});
        }
        if (fd >= 0) ::close(fd);
        const auto& children = at.node->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back({it->get(), at.path + '/' + (*it)->text()});
    }
    // Folders come in pre-order, which is the order of their ordinals; sorted all the same, as the section
    // requires.
    std::sort(entries.begin(), entries.end(),
              [](const MediaEntry& a, const MediaEntry& b) { return a.ordinal < b.ordinal; });
    return true;
}

}  // namespace quillon
