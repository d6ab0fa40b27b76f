#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

// The catalog file that a volume data file belongs to: its length and the XXH3-64 hash of its bytes. A
// catalog file replaced by another program no longer matches, and its volume data is then left alone.
struct CatalogBinding {
    std::uint64_t size = 0;
    std::uint64_t hash = 0;

    static CatalogBinding of(std::string_view catalogBytes);
    // Nothing when the file cannot be read (or is not a regular file).
    static std::optional<CatalogBinding> ofFile(const std::string& path);

    bool operator==(const CatalogBinding&) const = default;

    // The binding of bytes that come in parts, as a catalog file is read.
    class Hasher final {
    public:
        Hasher();
        ~Hasher();
        Hasher(const Hasher&) = delete;
        Hasher& operator=(const Hasher&) = delete;

        void add(std::string_view bytes);
        CatalogBinding binding() const;

    private:
        struct State;
        std::unique_ptr<State> m_state;
        std::uint64_t m_size = 0;
    };
};

}  // namespace quillon
