#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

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

}  // namespace quillon
