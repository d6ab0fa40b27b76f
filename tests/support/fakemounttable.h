#pragma once

#include <vector>

#include "core/cataloging/mounttable.h"

namespace quillon::test {

// The mounted file systems a test presents: none unless it adds some, so a test sees the same drives on every
// machine and can present an optical drive on one that has none.
class FakeMountTable final : public MountTable {
public:
    std::vector<MountEntry> entries;
    std::vector<MountEntry> mounts() const override { return entries; }
};

}  // namespace quillon::test
