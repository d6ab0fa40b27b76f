#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/volumedata/checksumsection.h"

namespace quillon {

// Reads files whole, in large blocks and in order, and hashes their content (XXH3-128). One hasher is reused
// for every file of a run: it keeps its block buffer.
class ContentHasher final {
public:
    static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

    // bytesRead gets the count of each block as it is read; cancel is looked at between blocks, so a large
    // file stops within one block.
    ContentHasher(const std::atomic<bool>& cancel,
                  std::function<void(std::uint64_t bytesRead)> bytesRead = {});
    ~ContentHasher();
    ContentHasher(const ContentHasher&) = delete;
    ContentHasher& operator=(const ContentHasher&) = delete;

    // The checksum of the regular file at path (not followed when it is a link); nothing when it cannot be
    // read whole or the run was cancelled.
    std::optional<ContentChecksum> hashFile(const std::string& path);

private:
    struct State;
    std::unique_ptr<State> m_state;
    const std::atomic<bool>& m_cancel;
    std::function<void(std::uint64_t)> m_bytesRead;
};

class CatalogNode;
class ScanObserver;

// A checksum already known for a file, by its path below the volume's root ("/" between names) and its
// ordinal; none when the file is to be read.
using KnownChecksum =
    std::function<std::optional<ContentChecksum>(std::string_view relativePath, std::size_t ordinal)>;

// The content checksum of every file below volume, in the order the catalog file holds the records (each
// node's files, then its sub-folders), each read from root plus its path unless known gives it; all zero for
// a file that cannot be read. The observer sees each file and the bytes read. Nothing when cancel was set.
std::optional<std::vector<ContentChecksum>> checksumTree(const CatalogNode& volume, const std::string& root,
                                                         const std::atomic<bool>& cancel,
                                                         ScanObserver& observer,
                                                         const KnownChecksum& known = {});

}  // namespace quillon
