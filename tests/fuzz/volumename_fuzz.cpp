// Catalog file names come from any folder: decoding never fails, and a name that encoding accepts comes back
// unchanged from its file name, unless an escaped character stands right before a digit (the digit then joins
// the escape: "Disc:1" is stored as "Disc~581" and read back as "DiscE", as catalog folders have always had
// it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/catalog/volumename.h"

namespace {

bool escapeMeetsDigit(std::string_view name) {
    constexpr std::string_view kEscaped = "\\/:*?\"<>|";
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        if (kEscaped.find(name[i]) != std::string_view::npos && name[i + 1] >= '0' && name[i + 1] <= '9')
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)quillon::DecodeVolumeName(bytes);

    const quillon::EncodedName encoded = quillon::EncodeVolumeName(bytes);
    if (encoded.refused || escapeMeetsDigit(bytes)) return 0;
    if (quillon::DecodeVolumeName(encoded.fileName + ".qvl") != bytes) std::abort();
    return 0;
}
