#pragma once

#include <string>

#include "core/media/mediadetail.h"

namespace quillon::cli {

// The "info" object of a JSON row: what is known of the file's media, known fields only; "null" for none.
std::string jsonMediaInfo(const MediaDetail* detail);

}  // namespace quillon::cli
