/*
 * Serializes the media entries of a volume's files and reads them back. Each entry's fields are
 * first written into a writer of their own, so their length can be written before them. Decoding
 * reads the fields through a cursor limited to that length, so fields beyond the known ones are
 * skipped and a short entry leaves the rest at their defaults.
 */
#include "core/volumedata/mediasection.h"

#include "core/volumedata/bytecursor.h"
#include "core/volumedata/bytewriter.h"

namespace quillon {

namespace {

void putFields(ByteWriter& out, const MediaDetail& d) {
    out.u8(std::uint8_t(d.kind));
    out.text(d.artist).text(d.title).text(d.album).text(d.genre);
    out.u32(d.track).u32(d.year).u32(d.durationMs).u32(d.bitrate).u32(d.sampleRate).u32(d.channels);
    out.u32(d.width).u32(d.height);
    out.text(d.taken).text(d.make).text(d.model).text(d.codec);
}

// When the text cannot be read, out keeps what it held, which is the default of a fresh
// MediaDetail.
void getText(ByteCursor& in, std::string& out) {
    std::string_view text;
    if (in.text(text)) out = text;
}

void getFields(ByteCursor& in, MediaDetail& d) {
    std::uint8_t kind = 0;
    // A kind byte above 3 is not one this code knows and reads as None.
    if (in.u8(kind)) d.kind = kind <= 3 ? MediaDetail::Kind(kind) : MediaDetail::Kind::None;
    getText(in, d.artist);
    getText(in, d.title);
    getText(in, d.album);
    getText(in, d.genre);
    for (std::uint32_t* field :
         {&d.track, &d.year, &d.durationMs, &d.bitrate, &d.sampleRate, &d.channels, &d.width, &d.height}) {
        // Fields must be read in the order putFields writes them; a field past the entry's end
        // keeps its value.
        in.u32(*field);
    }
    getText(in, d.taken);
    getText(in, d.make);
    getText(in, d.model);
    getText(in, d.codec);
}

}  // namespace

std::string MediaSection::encode(const std::vector<MediaEntry>& entries) {
    ByteWriter out;
    out.u64(entries.size());
    for (const MediaEntry& entry : entries) {
        ByteWriter fields;
        putFields(fields, entry.detail);
        out.u64(entry.ordinal).u32(std::uint32_t(fields.bytes().size())).raw(fields.bytes());
    }
    return out.take();
}

std::optional<std::vector<MediaEntry>> MediaSection::decode(std::string_view payload) {
    ByteCursor in(payload);
    std::uint64_t count = 0;
    if (!in.u64(count)) return std::nullopt;
    // Each entry takes at least 12 bytes: a count beyond that is damage, not a reason to allocate.
    if (count > in.left() / 12) return std::nullopt;
    std::vector<MediaEntry> entries(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        MediaEntry& entry = entries[i];
        std::string_view fields;
        std::uint32_t length = 0;
        if (!in.u64(entry.ordinal) || !in.u32(length) || !in.bytes(length, fields)) return std::nullopt;
        // Ordinals must strictly increase: one repeated or falling ordinal rejects the whole
        // payload.
        if (i > 0 && entry.ordinal <= entries[i - 1].ordinal) return std::nullopt;
        ByteCursor fieldCursor(fields);
        getFields(fieldCursor, entry.detail);
    }
    return entries;
}

}  // namespace quillon
