/*
 * Turns a volume identity into one payload and back: a kind byte, a byte of flags for which
 * numbers are known, three 64-bit numbers, then five texts. A number that is not known is written
 * as zero and told apart from a real zero only by its flag. Decoding reads the fields in the order
 * encoding writes them.
 */
#include "core/volumedata/volumesection.h"

#include "core/volumedata/bytecursor.h"
#include "core/volumedata/bytewriter.h"

namespace quillon {

namespace {

// Which of the numbers are known.
constexpr std::uint8_t kHasCapacity = 1;
constexpr std::uint8_t kHasFree = 2;
constexpr std::uint8_t kHasCatalogedAt = 4;

}  // namespace

std::string VolumeSection::encode(const VolumeIdentity& identity) {
    // Each bit marks one optional number as present, so a stored zero capacity stays distinct from
    // an unknown one.
    std::uint8_t known = 0;
    if (identity.capacity) known |= kHasCapacity;
    if (identity.freeBytes) known |= kHasFree;
    if (identity.catalogedAtNs) known |= kHasCatalogedAt;
    ByteWriter out;
    out.u8(std::uint8_t(identity.kind))
        .u8(known)
        .u64(identity.capacity.value_or(0))
        .u64(identity.freeBytes.value_or(0))
        .i64(identity.catalogedAtNs.value_or(0))
        .text(identity.uuid)
        .text(identity.fsLabel)
        .text(identity.fsType)
        .text(identity.mountPoint)
        .text(identity.pathInMount);
    return out.take();
}

bool VolumeSection::decode(std::string_view payload, VolumeIdentity& identity) {
    ByteCursor in(payload);
    std::uint8_t kind = 0, known = 0;
    std::uint64_t capacity = 0, freeBytes = 0;
    std::int64_t catalogedAt = 0;
    std::string_view uuid, fsLabel, fsType, mountPoint, pathInMount;
    // Bytes after the last text are never read, so fields appended after it do not make decoding
    // fail.
    if (!in.u8(kind) || !in.u8(known) || !in.u64(capacity) || !in.u64(freeBytes) || !in.i64(catalogedAt) ||
        !in.text(uuid) || !in.text(fsLabel) || !in.text(fsType) || !in.text(mountPoint) ||
        !in.text(pathInMount)) {
        return false;
    }
    VolumeIdentity result;
    // A kind added by a later version reads as unknown.
    result.kind = kind <= std::uint8_t(VolumeKind::Folder) ? VolumeKind(kind) : VolumeKind::Unknown;
    if (known & kHasCapacity) result.capacity = capacity;
    if (known & kHasFree) result.freeBytes = freeBytes;
    if (known & kHasCatalogedAt) result.catalogedAtNs = catalogedAt;
    result.uuid = uuid;
    result.fsLabel = fsLabel;
    result.fsType = fsType;
    result.mountPoint = mountPoint;
    result.pathInMount = pathInMount;
    // The identity is replaced only once every field has been read; when a field is short it keeps
    // its old value.
    identity = std::move(result);
    return true;
}

}  // namespace quillon
