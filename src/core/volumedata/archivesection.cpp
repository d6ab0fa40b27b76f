/*
 * Writes and reads the archives section. It is a u64 archive count, then for each archive its
 * ordinal, the byte length of its field block and the block itself. A block holds a flags byte, a
 * u32 entry count and, per entry, the parent, the kind, a length-prefixed name, the size and the
 * time. decode checks every count and length against the bytes left before using it. It parses
 * each block with its own cursor, so bytes after the known entries in a block are ignored, and it
 * rejects the whole payload at the first inconsistency.
 */
#include "core/volumedata/archivesection.h"

#include "core/volumedata/bytecursor.h"
#include "core/volumedata/bytewriter.h"

namespace quillon {

namespace {

// Bits of the listing's flags byte; kFolder below is a bit of an entry's kind byte instead.
constexpr std::uint8_t kIncomplete = 1;
constexpr std::uint8_t kCapped = 2;
constexpr std::uint8_t kFolder = 1;
// The least bytes an entry takes: parent, kind, name length, size and time.
constexpr std::size_t kEntryBytes = 4 + 1 + 4 + 8 + 8;

bool decodeEntries(ByteCursor& in, ArchiveListing& listing) {
    std::uint8_t flags = 0;
    std::uint32_t count = 0;
    if (!in.u8(flags) || !in.u32(count)) return false;
    listing.incomplete = (flags & kIncomplete) != 0;
    listing.capped = (flags & kCapped) != 0;
    // Bounds the count by the bytes left: 100 bytes allow at most 4 entries of 25 bytes, so a
    // damaged count cannot make resize allocate much.
    if (count > in.left() / kEntryBytes) return false;
    listing.entries.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        ArchiveEntry& entry = listing.entries[i];
        std::uint8_t kind = 0;
        std::string_view name;
        if (!in.u32(entry.parent) || !in.u8(kind) || !in.text(name) || !in.u64(entry.size) ||
            !in.i64(entry.mtimeNs))
            return false;
        // A parent must be an earlier folder entry, so the tree has no cycles and can be built in
        // one forward pass; kRoot marks a top-level entry.
        if (entry.parent != ArchiveEntry::kRoot &&
            (entry.parent >= i || !listing.entries[entry.parent].folder))
            return false;
        if (name.empty()) return false;
        entry.folder = (kind & kFolder) != 0;
        entry.name = name;
    }
    return true;
}

}  // namespace

std::string ArchiveSection::encode(const std::vector<ArchiveContents>& archives) {
    ByteWriter out;
    out.u64(archives.size());
    for (const ArchiveContents& archive : archives) {
        const ArchiveListing& listing = archive.listing;
        ByteWriter fields;
        fields.u8(std::uint8_t((listing.incomplete ? kIncomplete : 0) | (listing.capped ? kCapped : 0)));
        fields.u32(std::uint32_t(listing.entries.size()));
        for (const ArchiveEntry& entry : listing.entries) {
            fields.u32(entry.parent).u8(entry.folder ? kFolder : 0).text(entry.name);
            fields.u64(entry.size).i64(entry.mtimeNs);
        }
        // The length prefix lets decode read each block with a separate cursor and step past any
        // bytes at its end that it does not know.
        out.u64(archive.ordinal).u64(fields.bytes().size()).raw(fields.bytes());
    }
    return out.take();
}

std::optional<std::vector<ArchiveContents>> ArchiveSection::decode(std::string_view payload) {
    ByteCursor in(payload);
    std::uint64_t count = 0;
    if (!in.u64(count)) return std::nullopt;
    // Each archive takes at least 21 bytes: a count beyond that is damage, not a reason to allocate.
    if (count > in.left() / 21) return std::nullopt;
    std::vector<ArchiveContents> archives(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < archives.size(); ++i) {
        ArchiveContents& archive = archives[i];
        std::uint64_t length = 0;
        std::string_view fields;
        // The length is compared with the bytes left before the cast to size_t, so a huge u64
        // length is rejected rather than cut down.
        if (!in.u64(archive.ordinal) || !in.u64(length) || length > in.left() ||
            !in.bytes(std::size_t(length), fields))
            return std::nullopt;
        // Ordinals must increase strictly, so encode's input must already be sorted with no
        // duplicate ordinals to read back.
        if (i > 0 && archive.ordinal <= archives[i - 1].ordinal) return std::nullopt;
        ByteCursor fieldCursor(fields);
        if (!decodeEntries(fieldCursor, archive.listing)) return std::nullopt;
    }
    return archives;
}

}  // namespace quillon
