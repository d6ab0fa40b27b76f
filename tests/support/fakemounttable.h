#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/cataloging/mounttable.h"

namespace quillon::test {

// The mounted file systems a test presents: none unless it adds some, so a test sees the same drives on every
// machine and can present an optical drive on one that has none. Device facts are found by device, space by
// the path asked about.
class FakeMountTable final : public MountTable {
public:
    std::vector<MountEntry> entries;
    std::map<std::string, DeviceFacts> devices;
    std::map<std::string, SpaceFacts> spaces;

    std::vector<MountEntry> mounts() const override { return entries; }
    DeviceFacts deviceFacts(const MountEntry& mount) const override {
        const auto found = devices.find(mount.device);
        return found == devices.end() ? DeviceFacts{} : found->second;
    }
    std::optional<SpaceFacts> space(const std::string& path) const override {
        const auto found = spaces.find(path);
        return found == spaces.end() ? std::nullopt : std::optional<SpaceFacts>(found->second);
    }
};

}  // namespace quillon::test
