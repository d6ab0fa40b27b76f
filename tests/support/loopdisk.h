#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace quillon::test {

// A file system UUID of its own for each disk a test makes: tests run side by side, and a disk left mounted
// by a test that was killed must not be taken for another test's.
inline std::string freshUuid() {
    std::random_device random;
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-8%03x-%04x%08x", random(), random() & 0xFFFF,
                  random() & 0xFFF, random() & 0xFFF, random() & 0xFFFF, random());
    return text;
}

// The same for a FAT file system's volume id ("ABCD-1234").
inline std::string freshVfatId() {
    std::random_device random;
    char text[10];
    std::snprintf(text, sizeof text, "%04X-%04X", random() & 0xFFFF, random() & 0xFFFF);
    return text;
}

// A real file system made in a file and mounted through a loop device, as a disk that comes and goes. Needs
// root, a free loop device and the mkfs tools; available() is false elsewhere, with the reason in
// whyNot() for the test to skip with.
class LoopDisk final {
public:
    // fsType "ext4" (uuid as blkid spells it, "0f6c6a1e-...") or "vfat" (uuid "ABCD-1234").
    LoopDisk(const std::string& image, const std::string& fsType, const std::string& uuid,
             const std::string& label)
        : m_fsType(fsType) {
        if (::geteuid() != 0) {
            m_whyNot = "needs root for a loop device";
            return;
        }
        std::string make;
        if (fsType == "vfat") {
            std::string id = uuid;
            id.erase(4, 1);
            make = "mkfs.vfat -i " + id + " -n " + label;
        } else {
            make = "mkfs.ext4 -q -F -U " + uuid + " -L " + label;
        }
        if (std::system(("truncate -s 16M '" + image + "' && " + make + " '" + image + "' >/dev/null 2>&1")
                            .c_str()) != 0) {
            m_whyNot = "cannot make a " + fsType + " file system (mkfs missing)";
            return;
        }
        m_device = run("losetup -f --show '" + image + "'");
        if (m_device.empty()) m_whyNot = "no free loop device";
    }
    ~LoopDisk() {
        unmount();
        if (!m_device.empty()) (void)std::system(("losetup -d " + m_device).c_str());
    }
    LoopDisk(const LoopDisk&) = delete;
    LoopDisk& operator=(const LoopDisk&) = delete;

    bool available() const { return m_whyNot.empty(); }
    const std::string& whyNot() const { return m_whyNot; }

    // Mounts the disk at point (made when missing); false when the system refuses.
    bool mount(const std::string& point) {
        unmount();
        if (std::system(("mkdir -p '" + point + "'").c_str()) != 0) return false;
        if (::mount(m_device.c_str(), point.c_str(), m_fsType.c_str(), 0, nullptr) != 0) return false;
        m_mountPoint = point;
        return true;
    }
    void unmount() {
        if (!m_mountPoint.empty()) ::umount(m_mountPoint.c_str());
        m_mountPoint.clear();
    }

private:
    static std::string run(const std::string& command) {
        std::string out;
        if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
            if (::pclose(pipe) != 0) return {};
        }
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

    std::string m_fsType;
    std::string m_device;
    std::string m_mountPoint;
    std::string m_whyNot;
};

}  // namespace quillon::test
