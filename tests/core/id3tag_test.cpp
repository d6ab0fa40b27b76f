/*
 * Tests the tag reader's ID3v2 and ID3v1 parsing, its frame text decoding and the file-name
 * fallback, by building MP3 byte strings in memory and checking the resulting MediaText and TID3v2
 * fields. The helpers stack up in layers: text encoders produce frame contents, frameBytes wraps
 * them in a versioned frame header, and tagBytes joins frames, padding and header options into a
 * full tag. Audio filler and a 128-byte ID3v1 trailer then go around the tag. mediaInfo and tagOf
 * feed the result to the reader, and the MediaFiles fixture writes the same bytes to a temporary
 * directory for the path-based calls. The last tests mutate seed files at random and check only
 * that the output stays well formed.
 */
#include "core/cataloging/id3tag.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/text/codepage.h"

using namespace quillon;

namespace {

// Passed to the single-byte code page constructors in the code page tests below.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// --- Building tags ---------------------------------------------------------------------------------------

std::string be32(std::uint32_t v) {
    // Plain big-endian size, as frame sizes of version 2.3 use it: 301 gives 00 00 01 2D.
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
std::string be24(std::uint32_t v) {
    // Version 2.2 frame size: the low 24 bits, big-endian.
    return {char(v >> 16), char(v >> 8), char(v)};
}
std::string synchsafe(std::uint32_t v) {
    // Seven bits per byte with the top bit always clear. For example 301 = 2·128 + 45 gives 00 00
    // 02 2D. Bits above the 28th are dropped.
    return {char((v >> 21) & 0x7F), char((v >> 14) & 0x7F), char((v >> 7) & 0x7F), char(v & 0x7F)};
}

// Inserts a zero byte after every 0xFF that is followed by 0xE0 or more, by a zero byte, or by nothing.
std::string unsynchronised(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        out.push_back(s[i]);
        // Only a 0xFF byte can need a following zero, so all other bytes are copied unchanged.
        if (static_cast<unsigned char>(s[i]) != 0xFF) continue;
        // FF FE becomes FF 00 FE, and a final FF becomes FF 00, while FF 31 stays as it is.
        // Checking i + 1 first keeps s[i + 1] in range.
        if (i + 1 == s.size() || static_cast<unsigned char>(s[i + 1]) >= 0xE0 || s[i + 1] == 0)
            out.push_back('\0');
    }
    return out;
}

std::string utf8(const std::u16string& s) {
    // Qt converts the UTF-16 text to UTF-8, which serves as the expected output of the decoder in
    // the tests.
    return QString::fromStdU16String(s).toStdString();
}

std::string utf16Units(const std::u16string& s, bool bigEndian) {
    std::string out;
    for (const char16_t u : s) {
        // Characters outside the BMP arrive here as two surrogate units, so each one adds its own
        // two bytes.
        const char hi = char(u >> 8), lo = char(u & 0xFF);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

// Frame contents: encoding byte and text.
std::string content(char encoding, std::string_view text, std::string_view end = {}) {
    // The encoding byte comes first, then the text, then an optional terminator given as a
    // string_view so that it can hold zero bytes.
    std::string out(1, encoding);
    out.append(text);
    out.append(end);
    return out;
}
std::string latin1(const std::string& text) {
    return content('\0', text);
}
std::string utf16LE(const std::u16string& text) {
    // Encoding 1 with the little-endian byte-order mark FF FE and a two-byte zero terminator.
    return content('\1', "\xFF\xFE" + utf16Units(text, false), std::string_view("\0\0", 2));
}
std::string utf16BEWithMark(const std::u16string& text) {
    // Encoding 1 again, but with the big-endian mark FE FF, so the decoder must honour the mark.
    return content('\1', "\xFE\xFF" + utf16Units(text, true), std::string_view("\0\0", 2));
}
std::string utf16BE(const std::u16string& text) {
    // Encoding 2 is big-endian with no mark and no terminator.
    return content('\2', utf16Units(text, true));
}
std::string utf8Text(const std::string& text) {
    // Encoding 3 takes the UTF-8 bytes as given.
    return content('\3', text);
}

// One frame to serialise. Brace-initialised in the tests as {id, content, formatFlags,
// plainSizeIn24}.
struct Frame {
    std::string id;
    std::string content;
    std::uint8_t formatFlags = 0;  // second flag byte, versions 2.3 and 2.4
    bool plainSizeIn24 = false;    // a 2.4 frame written with a plain size
};

// Header-level choices for tagBytes, mostly set with designated initialisers such as {.padding =
// 64}.
struct TagOptions {
    std::uint8_t flags = 0;
    std::string extendedHeader{};  // the bytes after the header, before the frames
    std::size_t padding = 0;
    bool unsynchronise = false;  // 2.2 and 2.3: the whole tag; 2.4: every frame, with the header flag
    bool footer = false;
};

std::string frameBytes(int version, const Frame& f, bool unsynchroniseFrame) {
    std::string content = unsynchroniseFrame ? unsynchronised(f.content) : f.content;
    const auto size = std::uint32_t(content.size());
    if (version == 2) return f.id + be24(size) + content;
    // Version 2.4 sizes are synchsafe unless a frame asks for a plain one. Version 2.3 sizes are
    // always plain.
    std::string sizeBytes = version == 4 && !f.plainSizeIn24 ? synchsafe(size) : be32(size);
    return f.id + sizeBytes + std::string(1, '\0') + char(f.formatFlags) + content;
}

// The body is the extended header, then the frames, then the padding. The header's synchsafe size
// counts only the body, not the 10 header bytes or the footer.
std::string tagBytes(int version, const std::vector<Frame>& frames, const TagOptions& options = {}) {
    std::string body = options.extendedHeader;
    // With version 2.4 each frame's content is unsynchronised on its own, and its 0x02 frame flag
    // is left as given.
    for (const Frame& f : frames) body += frameBytes(version, f, options.unsynchronise && version == 4);
    body += std::string(options.padding, '\0');
    // Versions 2.2 and 2.3 unsynchronise the whole body, extended header and padding included,
    // after it has been assembled.
    if (options.unsynchronise && version < 4) body = unsynchronised(body);
    std::uint8_t flags = options.flags;
    // Header flags: 0x80 for unsynchronisation, 0x40 for an extended header and 0x10 for a footer.
    // Any bits in options.flags are kept.
    if (options.unsynchronise) flags |= 0x80;
    if (!options.extendedHeader.empty()) flags |= 0x40;
    if (options.footer) flags |= 0x10;
    const std::string size = synchsafe(std::uint32_t(body.size()));
    std::string tag = std::string("ID3") + char(version) + '\0' + char(flags) + size + body;
    // The footer repeats the header's version, flags and size behind "3DI".
    if (options.footer) tag += std::string("3DI") + char(version) + '\0' + char(flags) + size;
    return tag;
}

std::string audio(std::size_t n) {
    std::string out(n, '\0');
    // Every fourth byte is 0xFF followed by 0x55. No 0xFF is followed by a byte of 0xE0 or more,
    // and no zero bytes occur.
    for (std::size_t i = 0; i < n; ++i) out[i] = char((i % 4 == 0) ? 0xFF : 0x55);
    return out;
}

// Bytes with 0xFF followed by bytes of 0xE0 and more, which unsynchronisation has to break up.
std::string pictureData(std::size_t n) {
    // Within one period, FF E7 and FF 00 and FF FF each make unsynchronisation insert a zero byte.
    static const char pattern[] = {char(0xFF), char(0xE7), char(0x00), char(0xFF), char(0xFF), char(0x31)};
    std::string out(n, '\0');
    for (std::size_t i = 0; i < n; ++i) out[i] = pattern[i % sizeof pattern];
    return out;
}

std::string trailer(const std::string& title, const std::string& artist, const std::string& album = {},
                    const std::string& year = {}, const std::string& comment = {}, std::uint8_t genre = 0) {
    // Pads a field with zero bytes, or cuts it to n bytes.
    auto field = [](std::string s, std::size_t n) {
        s.resize(n, '\0');
        return s;
    };
    // 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes, the fixed ID3v1 size.
    return "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) +
           field(comment, 30) + char(genre);
}

// Reads from an exactly sized heap copy, so that the address sanitizer sees any read past the file's bytes.
MediaText mediaInfo(const std::string& file, const std::string& name = "song.mp3") {
    const auto copy = std::make_unique<char[]>(file.size());
    std::copy(file.begin(), file.end(), copy.get());
    return ReadMediaInfoFromBytes(std::string_view(copy.get(), file.size()), name);
}

TID3v2 tagOf(const std::string& file) {
    // The same exactly sized copy as mediaInfo uses, here read by TID3v2::ReadFromBytes directly
    // so that tests can check Exists, VersionID, Size and the single fields.
    const auto copy = std::make_unique<char[]>(file.size());
    std::copy(file.begin(), file.end(), copy.get());
    TID3v2 tag;
    tag.ReadFromBytes(std::string_view(copy.get(), file.size()));
    return tag;
}

// --- Versions and sizes ----------------------------------------------------------------------------------

TEST(ID3v2, ReadsArtistAndTitleOfVersion23) {
    // The padding has to be counted in the size but never read as frames.
    const std::string tag =
        tagBytes(3, {{"TIT2", latin1("Song")}, {"TPE1", latin1("Band")}}, {.padding = 64});
    // The trailer's "Other" values must not appear, because the ID3v2 tag is present.
    const std::string file = tag + audio(1000) + trailer("Other", "Other");
    const MediaText info = mediaInfo(file);
    EXPECT_EQ(info.Artist, "Band");
    // The reader returns the title with a " - " prefix, and all the title expectations below keep
    // that form.
    EXPECT_EQ(info.Title, " - Song");

    const TID3v2 v2 = tagOf(file);
    EXPECT_TRUE(v2.Exists);
    EXPECT_EQ(v2.VersionID, 3);
    // Size covers the whole tag, the 10 header bytes included.
    EXPECT_EQ(v2.Size, std::int32_t(tag.size()));
}

TEST(ID3v2, Version24FrameSizesAreSynchsafe) {
    // 301 bytes: synchsafe 00 00 02 2D, which read plain would be 557.
    const std::string longArtist(300, 'a');
    const std::string file =
        tagBytes(4, {{"TPE1", latin1(longArtist)}, {"TIT2", latin1("After")}}, {.padding = 700}) +
        audio(2000);
    const MediaText info = mediaInfo(file);
    EXPECT_EQ(info.Artist, longArtist);
    EXPECT_EQ(info.Title, " - After");
}

TEST(ID3v2, Version23FrameSizesArePlain) {
    // 301 bytes: 00 00 01 2D, which read as synchsafe would be 173.
    const std::string longArtist(300, 'b');
    const std::string file =
        tagBytes(3, {{"TPE1", latin1(longArtist)}, {"TIT2", latin1("After")}}, {.padding = 700}) +
        audio(2000);
    const MediaText info = mediaInfo(file);
    EXPECT_EQ(info.Artist, longArtist);
    EXPECT_EQ(info.Title, " - After");
}

TEST(ID3v2, Version22HasThreeByteIdsAndSizes) {
    // 299 characters plus the encoding byte give 300, which needs the 24-bit size field's second
    // byte.
    const std::string longTitle(299, 'c');
    const std::string file =
        tagBytes(2, {{"TT2", latin1(longTitle)}, {"TP1", latin1("Old Band")}}) + audio(100);
    const MediaText info = mediaInfo(file);
    EXPECT_EQ(info.Artist, "Old Band");
    EXPECT_EQ(info.Title, " - " + longTitle);

    // TT1 and TOA are not first-choice frames. With no TT2 or TP1 present they fill the title and
    // the artist.
    const MediaText fallback =
        mediaInfo(tagBytes(2, {{"TT1", latin1("Group")}, {"TOA", latin1("Original")}}));
    EXPECT_EQ(fallback.Artist, "Original");
    EXPECT_EQ(fallback.Title, " - Group");
}

TEST(ID3v2, Version24SizeThatCannotBeSynchsafeIsTakenPlain) {
    // 200 stored plain is 00 00 00 C8: the high bit shows the writer did not use a synchsafe size.
    const std::string artist(199, 'd');
    const std::string file =
        tagBytes(4, {{"TPE1", latin1(artist), 0, true}, {"TIT2", latin1("Next")}}) + audio(100);
    const MediaText info = mediaInfo(file);
    EXPECT_EQ(info.Artist, artist);
    EXPECT_EQ(info.Title, " - Next");
}

TEST(ID3v2, ExtendedHeaderIsSkippedBySize) {
    const std::vector<Frame> frames = {{"TIT2", latin1("Title")}, {"TPE1", latin1("Artist")}};
    // 2.3: the size leaves out its own 4 bytes; 10 with a CRC.
    const std::string v23 = be32(10) + std::string("\x80\x00", 2) + be32(0) + be32(0x12345678);
    // 2.4: synchsafe and counting itself; one flag byte with the update flag, whose data is empty.
    const std::string v24 = synchsafe(7) + std::string("\x01\x40\x00", 3);
    // Both forms are 14 or 7 bytes in front of the frames. Only a reader that follows each
    // version's own size rule lands on TIT2.
    for (const auto& [version, ext] : {std::pair{3, v23}, std::pair{4, v24}}) {
        SCOPED_TRACE(version);
        const MediaText info = mediaInfo(tagBytes(version, frames, {.extendedHeader = ext, .padding = 20}));
        EXPECT_EQ(info.Artist, "Artist");
        EXPECT_EQ(info.Title, " - Title");
    }
}

TEST(ID3v2, ExtendedHeaderLargerThanTheTagLeavesNoFrames) {
    // The extended header claims 5000 bytes inside a much shorter tag.
    const std::string file =
        tagBytes(3, {{"TIT2", latin1("Title")}}, {.extendedHeader = be32(5000) + std::string(6, '\0')});
    const MediaText info = mediaInfo(file + trailer("V1", "V1"));
    // The defaults appear although a trailer is present, so the ID3v1 tag is not used as a
    // fallback here.
    EXPECT_EQ(info.Artist, "Unknown Artist");
    EXPECT_EQ(info.Title, " - Untitled");
}

TEST(ID3v2, TagUnsynchronisationIsUndone) {
    // U+01FF and U+00FF put 0xFF bytes in the text and the byte-order mark FF FE gets a zero byte inserted;
    // the frame after it is found only when the sizes are counted after undoing that.
    const std::u16string title = u"\u01FF\u00FF x\u00FF";
    for (const int version : {2, 3}) {
        SCOPED_TRACE(version);
        const bool v22 = version == 2;
        // The artist's final 0xFF is the last byte of the body, so unsynchronisation appends a
        // zero that belongs to no frame.
        const std::string tag = tagBytes(
            version, {{v22 ? "TT2" : "TIT2", utf16LE(title)}, {v22 ? "TP1" : "TPE1", latin1("Caf\xE9 \xFF")}},
            {.unsynchronise = true});
        // Confirms that the helper really placed an inserted zero inside the byte-order mark,
        // which is the case under test.
        ASSERT_NE(tag.find(std::string("\xFF\x00\xFE", 3)), std::string::npos);
        const MediaText info = mediaInfo(tag + audio(300));
        EXPECT_EQ(info.Title, " - " + utf8(title));
        EXPECT_EQ(info.Artist, utf8(u"Caf\u00E9 \u00FF"));
    }
}

TEST(ID3v2, Version24UnsynchronisationIsPerFrame) {
    const std::u16string title = u"\u01FF\u00FF";
    // The header flag: every frame has it, and frame sizes count the stored bytes.
    const std::string flagged =
        tagBytes(4, {{"TIT2", utf16LE(title)}, {"TPE1", latin1("\xFF\xFF")}}, {.unsynchronise = true});
    ASSERT_NE(flagged.find(std::string("\xFF\x00\xFE", 3)), std::string::npos);
    MediaText info = mediaInfo(flagged);
    EXPECT_EQ(info.Title, " - " + utf8(title));
    EXPECT_EQ(info.Artist, utf8(u"\u00FF\u00FF"));

    // The frame flag alone.
    const std::string stored = unsynchronised(utf16LE(title));
    const std::string file = tagBytes(4, {{"TIT2", stored, 0x02}, {"TPE1", latin1("Plain")}});
    info = mediaInfo(file);
    EXPECT_EQ(info.Title, " - " + utf8(title));
    EXPECT_EQ(info.Artist, "Plain");
}

TEST(ID3v2, FramePrefixesAreSkipped) {
    // 2.4: data length indicator (4 bytes) and group id (1 byte); 2.3: group id.
    const std::string withLength = synchsafe(6) + latin1("Title");
    // Flags 0x41: the group id byte comes first, then the data length, and both must be skipped.
    const std::string withGroupAndLength = std::string(1, '\x07') + synchsafe(5) + latin1("Band");
    MediaText info = mediaInfo(tagBytes(4, {{"TIT2", withLength, 0x01}, {"TPE1", withGroupAndLength, 0x41}}));
    EXPECT_EQ(info.Title, " - Title");
    EXPECT_EQ(info.Artist, "Band");

    // Version 2.3 flag 0x20 puts a single group id byte in front of the content.
    info = mediaInfo(tagBytes(3, {{"TIT2", "\x07" + latin1("Grouped"), 0x20}, {"TPE1", latin1("Band")}}));
    EXPECT_EQ(info.Title, " - Grouped");
    EXPECT_EQ(info.Artist, "Band");
}

TEST(ID3v2, CompressedAndEncryptedFramesAreSkipped) {
    // Passed over, they do not replace an earlier frame of the same id.
    const std::string zlib = be32(5) + "\x78\x9C" + std::string("compressed");
    MediaText info =
        mediaInfo(tagBytes(3, {{"TIT2", latin1("Plain")}, {"TIT2", zlib, 0x80}, {"TPE1", latin1("A")}}));
    EXPECT_EQ(info.Title, " - Plain");
    EXPECT_EQ(info.Artist, "A");
    // Encryption, version 2.3 flag 0x40, hides TIT2, so the title is taken from the second-choice
    // TIT1.
    info = mediaInfo(
        tagBytes(3, {{"TIT2", "\x01" + std::string("encrypted"), 0x40}, {"TIT1", latin1("Group")}}));
    EXPECT_EQ(info.Title, " - Group");

    // Version 2.4 encryption is flag 0x04. The artist comes from TOPE instead.
    info = mediaInfo(tagBytes(4, {{"TPE1", "\x01secret", 0x04}, {"TOPE", latin1("Original")}}));
    EXPECT_EQ(info.Artist, "Original");
}

TEST(ID3v2, FooterCountsInTheTagSize) {
    const std::string tag =
        tagBytes(4, {{"TIT2", latin1("Title")}, {"TPE1", latin1("Band")}}, {.footer = true});
    const TID3v2 v2 = tagOf(tag + audio(10));
    // 10 header bytes + body + 10 footer bytes. A reader that forgets the footer would give a Size
    // 10 bytes short.
    EXPECT_EQ(v2.Size, std::int32_t(tag.size()));
    EXPECT_EQ(v2.Title, "Title");
    EXPECT_EQ(v2.Artist, "Band");
}

// --- Text encodings --------------------------------------------------------------------------------------

TEST(DecodeFrameText, DecodesAllFourEncodingsToTheCodePage) {
    // With the default code page the output is UTF-8: Latin-1 E9 becomes C3 A9.
    EXPECT_EQ(DecodeFrameText(latin1("Beyonc\xE9")), "Beyonc\xC3\xA9");
    // U+1F3B5 lies outside the BMP, so the UTF-16 forms carry it as a surrogate pair that must be
    // joined.
    const std::u16string text = u"\u01FE\u01FF \u00FF\u00E9\u20AC\U0001F3B5";
    EXPECT_EQ(DecodeFrameText(utf16LE(text)), utf8(text));
    EXPECT_EQ(DecodeFrameText(utf16BEWithMark(text)), utf8(text));
    EXPECT_EQ(DecodeFrameText(utf16BE(text)), utf8(text));
    EXPECT_EQ(DecodeFrameText(utf8Text(utf8(text))), utf8(text));
    // No byte-order mark: little-endian.
    EXPECT_EQ(DecodeFrameText("\x01" + utf16Units(u"\u01FFab", false)), utf8(u"\u01FFab"));
    // A repeated mark, and a mark in front of UTF-16BE, are no characters.
    EXPECT_EQ(DecodeFrameText("\x01\xFF\xFE\xFF\xFE" + utf16Units(u"ab", false)), "ab");
    EXPECT_EQ(DecodeFrameText("\x02\xFE\xFF" + utf16Units(u"ab", true)), "ab");
    // The UTF-8 byte-order mark EF BB BF is dropped and not turned into a character.
    EXPECT_EQ(DecodeFrameText(utf8Text("\xEF\xBB\xBFMot\xC3\xB6rhead")), "Mot\xC3\xB6rhead");
}

TEST(DecodeFrameText, TakesTheFirstStringAndTrims) {
    // Spaces, tabs and line ends are trimmed from both sides.
    EXPECT_EQ(DecodeFrameText(latin1(" \t Song \r\n")), "Song");
    // Only the first zero-terminated string counts, so a leading zero gives an empty result.
    EXPECT_EQ(DecodeFrameText(latin1(std::string("One\0Two", 7))), "One");
    EXPECT_EQ(DecodeFrameText(latin1(std::string("\0Two", 4))), "");
    EXPECT_EQ(DecodeFrameText(utf8Text(std::string("One\0Two", 7))), "One");
    // The UTF-16 terminator is an aligned pair of zero bytes, and the text after it is ignored.
    EXPECT_EQ(DecodeFrameText(utf16LE(u"One") + utf16Units(u"Two", false)), "One");
    // Leading spaces are trimmed after the first string has been cut at the embedded U+0000.
    EXPECT_EQ(DecodeFrameText(utf16BE(std::u16string(u"  Song\0Two", 10))), "Song");
    // Empty input, a lone encoding byte and a mark with only a terminator all give an empty
    // string.
    EXPECT_EQ(DecodeFrameText(utf16LE(u"")), "");
    EXPECT_EQ(DecodeFrameText(std::string(1, '\0')), "");
    EXPECT_EQ(DecodeFrameText(""), "");
    // Undefined encodings give nothing.
    EXPECT_EQ(DecodeFrameText("\x04Text"), "");
}

TEST(DecodeFrameText, IgnoresCutCharactersAtTheEnd) {
    // After the mark, "a", "b" and a single odd byte remain. The odd byte makes no character.
    EXPECT_EQ(DecodeFrameText("\x01\xFF\xFE" + std::string("a\0b\0c", 5)), "ab");  // odd last byte
    // E2 82 starts a three-byte sequence and lacks the third byte, so it is dropped. The full
    // sequence on the next line is kept.
    EXPECT_EQ(DecodeFrameText(utf8Text("ab\xE2\x82")), "ab");                      // cut €
    EXPECT_EQ(DecodeFrameText(utf8Text("ab\xE2\x82\xAC")), "ab\xE2\x82\xAC");
}

TEST(DecodeFrameText, ConvertsToASingleByteCodePage) {
    // ScopedCodePage swaps in Windows-1252 for the rest of this test only.
    const ScopedCodePage scoped(std::make_shared<Windows1252CodePage>(kEnglish));
    // é maps to E9 and € to 80. The snowman has no Windows-1252 byte and becomes '?'.
    EXPECT_EQ(DecodeFrameText(utf16LE(u"\u00E9\u20AC\u2603")), "\xE9\x80?");
    EXPECT_EQ(DecodeFrameText(latin1("Caf\xE9")), "Caf\xE9");
    EXPECT_EQ(DecodeFrameText(utf8Text("\xC3\xA9t\xC3\xA9")), "\xE9t\xE9");
}

TEST(ID3v2, EveryEncodingReachesTheMediaInfo) {
    MediaText info =
        mediaInfo(tagBytes(3, {{"TIT2", utf16BEWithMark(u"\u00FFBig")}, {"TPE1", utf16LE(u"\u01FFLittle")}}));
    EXPECT_EQ(info.Title, " - " + utf8(u"\u00FFBig"));
    EXPECT_EQ(info.Artist, utf8(u"\u01FFLittle"));

    info = mediaInfo(
        tagBytes(4, {{"TIT2", utf8Text(utf8(u"Gr\u00FC\u00DFe"))}, {"TPE1", utf16BE(u"\u00C5sa")}}));
    EXPECT_EQ(info.Title, " - " + utf8(u"Gr\u00FC\u00DFe"));
    // Åsa in UTF-8. The non-ASCII byte of the UTF-16BE source must not be passed through raw.
    EXPECT_EQ(info.Artist, "\xC3\x85sa");
}

// --- Which frame gives the text --------------------------------------------------------------------------

TEST(ID3v2, FirstChoiceFramesWinAndSecondChoicesFillIn) {
    // A UTF-8 title frame is read, so the grouping title is only a second choice.
    MediaText info = mediaInfo(tagBytes(4, {{"TIT1", latin1("Group")}, {"TIT2", utf8Text("Real")}}));
    EXPECT_EQ(info.Title, " - Real");
    EXPECT_EQ(info.Artist, "Unknown Artist");

    // An artist of only spaces counts as missing, so TOPE fills it in, and TIT1 supplies the
    // missing title.
    info = mediaInfo(
        tagBytes(3, {{"TPE1", latin1("   ")}, {"TOPE", latin1("Original")}, {"TIT1", latin1("Group")}}));
    EXPECT_EQ(info.Artist, "Original");
    EXPECT_EQ(info.Title, " - Group");

    // A later frame with the same id replaces an earlier one; one with an undefined encoding is passed over.
    info = mediaInfo(tagBytes(
        3, {{"TPE1", latin1("First")}, {"TPE1", latin1("Second")}, {"TPE1", "\x09" + std::string("Bad")}}));
    EXPECT_EQ(info.Artist, "Second");

    // Ids are compared exactly.
    info = mediaInfo(tagBytes(3, {{"TPE2", latin1("Album Artist")}, {"Tit2", latin1("x")}}));
    // TPE2 is not taken as the artist, and "Tit2" does not match TIT2.
    EXPECT_EQ(info.Artist, "Unknown Artist");
    EXPECT_EQ(info.Title, " - Untitled");
}

TEST(ID3v2, KeepsAtMost500BytesOfAFrame) {
    // 701 content bytes. The first 500 are the encoding byte and 499 letters.
    MediaText info =
        mediaInfo(tagBytes(3, {{"TIT2", latin1(std::string(700, 'a'))}, {"TPE1", latin1("Next")}}));
    EXPECT_EQ(info.Title, " - " + std::string(499, 'a'));
    EXPECT_EQ(info.Artist, "Next");

    // After the encoding byte: the mark and 248 and a half characters.
    info =
        mediaInfo(tagBytes(3, {{"TIT2", utf16LE(std::u16string(400, u'\u01FF'))}, {"TPE1", latin1("Next")}}));
    EXPECT_EQ(info.Title, " - " + utf8(std::u16string(248, u'\u01FF')));
    EXPECT_EQ(info.Artist, "Next");

    // 499 bytes of three-byte characters end in a cut one, which is left out.
    info = mediaInfo(tagBytes(4, {{"TIT2", utf8Text(utf8(std::u16string(200, u'\u20AC')))}}));
    EXPECT_EQ(info.Title, " - " + utf8(std::u16string(166, u'\u20AC')));

    // Counted after undoing unsynchronisation, which here stored almost every byte twice.
    info = mediaInfo(tagBytes(4, {{"TIT2", latin1(std::string(600, '\xFF'))}, {"TPE1", latin1("Next")}},
                              {.unsynchronise = true}));
    // 499 Latin-1 0xFF bytes each become U+00FF, two bytes in UTF-8.
    EXPECT_EQ(info.Title, " - " + utf8(std::u16string(499, u'\u00FF')));
    EXPECT_EQ(info.Artist, "Next");
}

TEST(ID3v2, OtherFieldsAreFilled) {
    // COMM: encoding 0, language "eng", then a zero-terminated description before the comment
    // text.
    const std::string comment = std::string("\0eng", 4) + std::string("Description\0Nice one", 20);
    // WXXX: the UTF-16 description "Home" ends with 00 00. The URL after it is Latin-1, so E9
    // becomes C3 A9.
    const std::string link = std::string("\x01", 1) + "\xFF\xFE" + utf16Units(u"Home", false) +
                             std::string(2, '\0') + "http://example.org/\xE9";
    const TID3v2 v2 = tagOf(tagBytes(3, {{"TRCK", latin1("7/12")},
                                         {"TDRC", latin1("2004-05-01")},
                                         {"TCON", latin1("(17)Rock")},
                                         {"COMM", comment},
                                         {"TALB", latin1("")},
                                         {"TOAL", latin1("Original Album")},
                                         {"TCOM", latin1("Composer")},
                                         {"TENC", latin1("Encoder")},
                                         {"TCOP", latin1("Rights")},
                                         {"TLAN", latin1("eng")},
                                         {"WXXX", link}}));
    // The track number is taken from the text before the slash.
    EXPECT_EQ(v2.Track, 7);
    // Only the year is taken from the full date.
    EXPECT_EQ(v2.Year, "2004");
    // The numeric genre reference in parentheses is dropped, and the text after it is kept.
    EXPECT_EQ(v2.Genre, "Rock");
    EXPECT_EQ(v2.Comment, "Nice one");
    // TALB is empty, so the album falls back to TOAL.
    EXPECT_EQ(v2.Album, "Original Album");
    EXPECT_EQ(v2.Composer, "Composer");
    EXPECT_EQ(v2.Encoder, "Encoder");
    EXPECT_EQ(v2.Rights, "Rights");
    EXPECT_EQ(v2.Language, "eng");
    EXPECT_EQ(v2.Link, "http://example.org/\xC3\xA9");

    // UTF-16 descriptions end at an aligned pair of zero bytes: "A" is 41 00, then 00 00.
    const std::string wide = "\x01" + std::string("eng") + "\xFF\xFE" + std::string("A\0\0\0", 4) +
                             "\xFF\xFE" + std::string("B\0", 2);
    // Each expectation below tests one edge of these fields' parsing.
    const TID3v2 other = tagOf(tagBytes(3, {{"TRCK", latin1("+300")},
                                            {"TYER", latin1("1999")},
                                            {"TDRC", latin1("2004")},
                                            {"TCON", latin1("(17)")},
                                            {"COMM", wide}}));
    // "+300" parses as 300 and is kept as a byte, so it becomes 300 & 0xFF = 44.
    EXPECT_EQ(other.Track, 300 & 0xFF);
    // TYER's year is expected even though a TDRC frame follows it.
    EXPECT_EQ(other.Year, "1999");
    // A genre holding only the parenthesised reference leaves nothing.
    EXPECT_EQ(other.Genre, "");
    // The description is "A": the A 00 unit is followed by the aligned 00 00 terminator, and a
    // shifted search would fail to find it. The text after it is "B".
    EXPECT_EQ(other.Comment, "B");
    // Track text must start as a number, or the track is 0.
    EXPECT_EQ(tagOf(tagBytes(3, {{"TRCK", latin1("A1")}})).Track, 0);
    // "-1" kept as a byte gives 255.
    EXPECT_EQ(tagOf(tagBytes(3, {{"TRCK", latin1("-1")}})).Track, 255);
    // 2^32 + 1 gives 0, not its low byte 1, so values beyond 32 bits are rejected rather than
    // wrapped.
    EXPECT_EQ(tagOf(tagBytes(3, {{"TRCK", latin1("4294967297")}})).Track, 0);
}

// --- Tags found but unusable -----------------------------------------------------------------------------

TEST(ID3v2, UnusableTagGivesDefaultsWithoutConsultingTheTrailer) {
    const std::vector<Frame> frames = {{"TIT2", latin1("Title")}, {"TPE1", latin1("Band")}};
    const std::string v1 = trailer("V1 Title", "V1 Artist");
    // Byte 3 is the major version, and version 5 is not accepted.
    std::string version5 = tagBytes(3, frames);
    version5[3] = 5;
    std::string tooLong = tagBytes(3, frames);
    // Byte 8 is the third synchsafe size byte, worth 0x7F · 128 = 16256.
    tooLong[8] = 0x7F;  // about 16000 bytes more than the file holds
    const std::string empty = tagBytes(3, {}, {.padding = 100});
    // Header flag 0x40 marks a compressed version 2.2 tag.
    const std::string compressed22 = tagBytes(2, {{"TT2", latin1("Title")}}, {.flags = 0x40});
    // A tag that is found but yields nothing still prevents the ID3v1 trailer from being read.
    for (const std::string& tag : {version5, tooLong, empty, compressed22}) {
        const MediaText info = mediaInfo(tag + audio(500) + v1);
        EXPECT_EQ(info.Artist, "Unknown Artist");
        EXPECT_EQ(info.Title, " - Untitled");
    }
}

TEST(ID3v2, TagMayEndExactlyAtTheEndOfTheFile) {
    const std::string tag = tagBytes(3, {{"TIT2", latin1("Title")}});
    // A tag that fills the whole input is accepted: its end equals the data's length.
    EXPECT_EQ(tagOf(tag).Size, std::int32_t(tag.size()));
    EXPECT_EQ(mediaInfo(tag).Title, " - Title");
    // One byte short.
    EXPECT_EQ(tagOf(tag.substr(0, tag.size() - 1)).Size, 0);
    EXPECT_EQ(mediaInfo(tag.substr(0, tag.size() - 1)).Title, " - Untitled");
    // A footer flag without the footer's bytes makes the tag longer than the file.
    std::string noFooter = tag;
    // Byte 5 holds the header flags. 0x10 adds 10 footer bytes to the tag's length.
    noFooter[5] = 0x10;
    EXPECT_EQ(tagOf(noFooter).Size, 0);
    EXPECT_EQ(mediaInfo(noFooter).Title, " - Untitled");
}

TEST(ID3v2, WalkEndsAtPaddingOrAnythingThatIsNoFrame) {
    const Frame title{"TIT2", latin1("Title")};
    const Frame hidden{"TPE1", latin1("Hidden")};
    for (const std::string& stop : {std::string(10, '\0'), std::string("1XYZ\0\0\0\0\0\0", 10),
                                    std::string("\xFF\xFB\x90\x00\0\0\0\0\0\0", 10)}) {
        // The empty XXXX frame takes exactly 10 bytes, so replacing it keeps every size in the tag
        // valid.
        const std::string tag = tagBytes(3, {title, {"XXXX", ""}, hidden});
        std::string file = tag;
        // Put the stop bytes where the empty "XXXX" frame is.
        file.replace(file.find("XXXX"), 10, stop);
        const MediaText info = mediaInfo(file);
        EXPECT_EQ(info.Title, " - Title");
        // A missing artist shows that the walk stopped before the frame behind the stop bytes.
        EXPECT_EQ(info.Artist, "Unknown Artist");
    }
}

TEST(ID3v2, BothTagsTakeTheID3v2Tag) {
    const MediaText info = mediaInfo(tagBytes(3, {{"TIT2", latin1("V2 Title")}}) + audio(400) +
                                     trailer("V1 Title", "V1 Artist"));
    // The tag's missing artist is not taken from the trailer either.
    EXPECT_EQ(info.Artist, "Unknown Artist");
    EXPECT_EQ(info.Title, " - V2 Title");
}

TEST(ID3v2, HeaderMarkerIsCaseSensitive) {
    std::string file = tagBytes(3, {{"TIT2", latin1("V2")}}) + audio(200) + trailer("V1 Title", "V1 Artist");
    // With "iD3" the data has no ID3v2 tag, so the trailer's title is used.
    file[0] = 'i';
    EXPECT_FALSE(tagOf(file).Exists);
    EXPECT_EQ(mediaInfo(file).Title, " - V1 Title");
}

// --- ID3v1
// ---------------------------------------------------------------------------------------------------

TEST(ID3v1, IsTheFallbackWithoutAnID3v2Header) {
    const MediaText info = mediaInfo(audio(1000) + trailer("Hello", ""));
    // An empty ID3v1 artist gives the same default as an empty ID3v2 one.
    EXPECT_EQ(info.Title, " - Hello");
    EXPECT_EQ(info.Artist, "Unknown Artist");

    // Fields are trimmed. A title of only spaces counts as missing.
    const MediaText spaces = mediaInfo(audio(1000) + trailer("   ", "  The Band  "));
    EXPECT_EQ(spaces.Artist, "The Band");
    EXPECT_EQ(spaces.Title, " - Untitled");
}

TEST(ID3v1, FieldsAreCopiedRaw) {
    TID3v1Tag tag;
    ReadID3v1FromBytes(audio(10) + trailer("T", "A", "Album", "1999", "Comment", 17), tag);
    EXPECT_TRUE(tag.Exists);
    // The raw array keeps all 30 bytes, zero padding included.
    EXPECT_EQ(std::string(tag.Title.data(), 30), "T" + std::string(29, '\0'));
    EXPECT_EQ(std::string(tag.Album.data(), 5), "Album");
    EXPECT_EQ(std::string(tag.Year.data(), 4), "1999");
    EXPECT_EQ(std::string(tag.Comment.data(), 7), "Comment");
    EXPECT_EQ(tag.Genre, 17);

    // Exactly 128 bytes is the smallest input that holds a trailer. One byte less, or no "TAG"
    // marker, and Exists is false.
    ReadID3v1FromBytes(trailer("T", "A"), tag);  // exactly 128 bytes
    EXPECT_TRUE(tag.Exists);
    ReadID3v1FromBytes(trailer("T", "A").substr(1), tag);
    EXPECT_FALSE(tag.Exists);
    ReadID3v1FromBytes(audio(300), tag);
    EXPECT_FALSE(tag.Exists);
}

TEST(ID3v1, CleanTextStopsAtTheFirstByteOutsideTheTextRanges) {
    // Zero padding ends the text.
    EXPECT_EQ(CleanID3v1Text(std::string("Hello") + std::string(25, '\0')), "Hello");
    EXPECT_EQ(CleanID3v1Text(std::string(30, '\0')), "");
    // The text stops at 0xA9 after trimming. E9, C0 and FF are kept.
    EXPECT_EQ(CleanID3v1Text("  Caf\xE9 \xC0\xFF  \xA9 more"), "Caf\xE9 \xC0\xFF");
    // 0x01, 0x7F and 0xBF each end the text, while '~' and '}' are kept.
    EXPECT_EQ(CleanID3v1Text("Ab\x01" + std::string("cd")), "Ab");
    EXPECT_EQ(CleanID3v1Text("Ab\x7F" + std::string("cd")), "Ab");
    EXPECT_EQ(CleanID3v1Text("Ab\xBF" + std::string("cd")), "Ab");
    EXPECT_EQ(CleanID3v1Text("~}"), "~}");
}

TEST(ID3v1, TextIsReadInTheCodePage) {
    const std::string file = audio(200) + trailer("Caf\xE9", "\xC0\xE1\xE2");
    // UTF-8 has no single-byte letters: the bytes are ISO-8859-1.
    MediaText info = mediaInfo(file);
    EXPECT_EQ(info.Title, " - Caf\xC3\xA9");
    EXPECT_EQ(info.Artist, "\xC3\x80\xC3\xA1\xC3\xA2");
    // A single-byte code page takes them as its own letters (here Cyrillic).
    const ScopedCodePage scoped(std::make_shared<Windows1251CodePage>(kEnglish));
    info = mediaInfo(file);
    EXPECT_EQ(info.Title, " - Caf\xE9");
    EXPECT_EQ(info.Artist, "\xC0\xE1\xE2");
}

// --- No tag ----------------------------------------------------------------------------------------------

TEST(MediaInfo, WithoutTagsTheFileNameIsTheArtist) {
    // The extension is dropped and the title stays empty.
    EXPECT_EQ(mediaInfo(audio(1000), "Track 01.mp3").Artist, "Track 01");
    EXPECT_EQ(mediaInfo(audio(1000), "Track 01.mp3").Title, "");
    // The extension is matched without regard to case.
    EXPECT_EQ(mediaInfo(audio(1000), "LIVE.MP3").Artist, "LIVE");
    // Only the last path component counts. The dot in "a.b" does not cut the name.
    EXPECT_EQ(mediaInfo(audio(1000), "/music/a.b/Song.mp3").Artist, "Song");
    EXPECT_EQ(mediaInfo(audio(1000), "/music/\xC3\x89t\xC3\xA9.mp3").Artist, "\xC3\x89t\xC3\xA9");
    // A name that is only the extension gives an empty artist.
    EXPECT_EQ(mediaInfo(audio(1000), "/music/.mp3").Artist, "");
    // Shorter than a trailer, or too short for a header.
    EXPECT_EQ(mediaInfo(audio(100), "Short.mp3").Artist, "Short");
    // Four bytes start like a header but cannot hold one, so the file name is used.
    EXPECT_EQ(mediaInfo("ID3\x03", "Cut.mp3").Artist, "Cut");
    EXPECT_EQ(mediaInfo("", "Empty.mp3").Artist, "Empty");
    // One byte short of the 10-byte header, so ReadFromBytes reports failure.
    EXPECT_FALSE(TID3v2().ReadFromBytes(std::string_view("ID3\x03\x00\x00\x00\x00\x00", 9)));  // 9 bytes
}

// --- Files
// ---------------------------------------------------------------------------------------------------

class MediaFiles : public ::testing::Test {
protected:
    // Writes the bytes into the fixture's temporary directory and returns the path for the reader.
    // A failed open is reported but does not stop the test.
    std::string write(const QString& name, const std::string& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
        return path.toStdString();
    }
    std::string path(const QString& name) const { return m_dir.filePath(name).toStdString(); }

    // QTemporaryDir removes the directory and every file written to it when the fixture is
    // destroyed.
    QTemporaryDir m_dir;
};

TEST_F(MediaFiles, ReadsEachKindOfFile) {
    // Same content as the byte-based tests, but read through ReadMediaInfo with a path.
    MediaText info = ReadMediaInfo(
        write(QStringLiteral("v2.mp3"),
              tagBytes(4, {{"TIT2", latin1("Title")}, {"TPE1", latin1("Band")}}) + audio(5000)));
    EXPECT_EQ(info.Artist, "Band");
    EXPECT_EQ(info.Title, " - Title");

    info = ReadMediaInfo(write(QStringLiteral("v1.mp3"), audio(5000) + trailer("Old Title", "Old Band")));
    EXPECT_EQ(info.Artist, "Old Band");
    EXPECT_EQ(info.Title, " - Old Title");

    info = ReadMediaInfo(write(QStringLiteral("No Tag.MP3"), audio(5000)));
    EXPECT_EQ(info.Artist, "No Tag");
    EXPECT_EQ(info.Title, "");

    TID3v2 v2;
    // The path helper reopens the files written above, so these reads also go through the file
    // functions.
    EXPECT_TRUE(v2.ReadFromFile(path(QStringLiteral("v2.mp3"))));
    EXPECT_TRUE(v2.Exists);
    EXPECT_EQ(v2.Title, "Title");
    TID3v1Tag v1;
    ReadID3v1(path(QStringLiteral("v1.mp3")), v1);
    EXPECT_TRUE(v1.Exists);
    EXPECT_EQ(CleanID3v1Text({v1.Artist.data(), v1.Artist.size()}), "Old Band");
}

TEST_F(MediaFiles, UnreadableFilesFallBackToTheName) {
    // A missing path fails for TID3v2, while ReadMediaInfo still returns the name without its
    // extension.
    EXPECT_FALSE(TID3v2().ReadFromFile(path(QStringLiteral("missing.mp3"))));
    EXPECT_EQ(ReadMediaInfo(path(QStringLiteral("missing.mp3"))).Artist, "missing");
    // A directory with an .mp3 name must also fall back to its name.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.mp3")));
    EXPECT_EQ(ReadMediaInfo(path(QStringLiteral("folder.mp3"))).Artist, "folder");
    // A pipe would block a reader waiting for a writer.
    ASSERT_EQ(::mkfifo(path(QStringLiteral("pipe.mp3")).c_str(), 0600), 0);
    EXPECT_EQ(ReadMediaInfo(path(QStringLiteral("pipe.mp3"))).Artist, "pipe");
}

TEST_F(MediaFiles, FramesBehindALargePictureAreFound) {
    // APIC content: encoding 0, MIME type "image/jpeg" with its terminator, picture type 3 and an
    // empty description, then 100000 picture bytes.
    const std::string picture = std::string("\0image/jpeg\0\3\0", 14) + pictureData(100000);
    const std::vector<Frame> frames = {
        {"APIC", picture}, {"TIT2", latin1("Title")}, {"TPE1", latin1("Band")}};
    for (const int version : {3, 4}) {
        SCOPED_TRACE(version);
        // The title and artist frames start more than 100000 bytes into the tag.
        const std::string file = tagBytes(version, frames, {.padding = 4000}) + audio(20000);
        const MediaText info = ReadMediaInfo(write(QStringLiteral("big%1.mp3").arg(version), file));
        EXPECT_EQ(info.Artist, "Band");
        EXPECT_EQ(info.Title, " - Title");
    }
    // Unsynchronised, the picture's 0xFF bytes gain zero bytes that must be dropped all the way through.
    const std::string file = tagBytes(3, frames, {.unsynchronise = true}) + audio(100);
    const MediaText info = ReadMediaInfo(write(QStringLiteral("unsync.mp3"), file));
    EXPECT_EQ(info.Artist, "Band");
    EXPECT_EQ(info.Title, " - Title");
}

// --- Damaged and hostile files ---------------------------------------------------------------------------

bool isValidUtf8(const std::string& s) {
    // Qt replaces invalid sequences when it decodes, so only valid UTF-8 comes back unchanged.
    return QString::fromUtf8(s.data(), qsizetype(s.size())).toStdString() == s;
}

void expectSane(const MediaText& info) {
    // ASSERT returns from this function early, which keeps front() and back() below from running
    // on an empty artist.
    ASSERT_FALSE(info.Artist.empty());
    // The title is either empty, as in the file-name case, or " - " followed by at least one byte.
    EXPECT_TRUE(info.Title.empty() || (info.Title.size() > 3 && info.Title.compare(0, 3, " - ") == 0))
        << info.Title;
    EXPECT_TRUE(isValidUtf8(info.Artist));
    EXPECT_TRUE(isValidUtf8(info.Title));
    // The first and last bytes of the artist must be above space, so it is trimmed and has no
    // control bytes at its ends.
    EXPECT_GT(static_cast<unsigned char>(info.Artist.front()), 32);
    EXPECT_GT(static_cast<unsigned char>(info.Artist.back()), 32);
}

std::vector<std::string> seedFiles() {
    // The frames cover all four encodings, 0xFF bytes in text, a COMM with UTF-16 description and
    // marks, and a TRCK.
    const std::vector<Frame> frames = {
        {"TIT2", utf16LE(u"T\u00FFtle")},
        {"TPE1", latin1("Art\xFFist")},
        {"COMM", "\x01" + std::string("eng\xFF\xFE\0\0\xFF\xFE", 9) + std::string("c\0", 2)},
        {"TRCK", utf8Text("3/9")},
        {"TIT1", utf16BE(u"Group")}};
    const std::vector<Frame> frames22 = {{"TT2", latin1("Title")}, {"TP1", utf16LE(u"Band")}};
    const std::string v1 = trailer("V1", "V1");
    // Six seeds: version 2.3 with trailer, version 2.4 with extended header and footer, version
    // 2.4 unsynchronised, version 2.3 unsynchronised with extended header, version 2.2
    // unsynchronised, and ID3v1 only.
    return {
        tagBytes(3, frames, {.padding = 30}) + audio(64) + v1,
        tagBytes(4, frames, {.extendedHeader = synchsafe(6) + std::string("\x01\x00", 2), .footer = true}) +
            audio(64),
        tagBytes(4, frames, {.unsynchronise = true}) + audio(64),
        tagBytes(3, frames, {.extendedHeader = be32(6) + std::string(6, '\0'), .unsynchronise = true}) +
            audio(64),
        tagBytes(2, frames22, {.unsynchronise = true}) + audio(64) + v1,
        audio(200) + v1,
    };
}

TEST(Robustness, MutatedTagsNeverBreakTheReader) {
    // A fixed seed makes every round repeat exactly, and SCOPED_TRACE names the failing one.
    std::mt19937 random(20260);
    const std::vector<std::string> seeds = seedFiles();
    const unsigned char interesting[] = {0x00, 0x01, 0x02, 0x03, 0x7F, 0x80, 0xFE, 0xFF};
    int tagsFound = 0;
    for (int round = 0; round < 4000; ++round) {
        // Seeds are used in turn, so each one is mutated about 667 times.
        std::string file = seeds[std::size_t(round) % seeds.size()];
        const int mutations = 1 + int(random() % 8);
        // The empty check is needed because random() % file.size() would divide by zero once a
        // resize or erase has emptied the file.
        for (int m = 0; m < mutations && !file.empty(); ++m) {
            const std::size_t at = random() % file.size();
            // The five mutations are: a random byte, a byte from the boundary list, truncation,
            // insertion of 1 to 8 copies of a boundary byte, and erasure of up to 16 bytes.
            switch (random() % 5) {
                case 0:
                    file[at] = char(random());
                    break;
                case 1:
                    file[at] = char(interesting[random() % sizeof interesting]);
                    break;
                case 2:
                    file.resize(at);
                    break;
                case 3:
                    file.insert(
                        at, std::string(1 + random() % 8, char(interesting[random() % sizeof interesting])));
                    break;
                case 4:
                    file.erase(at, 1 + random() % 16);
                    break;
            }
        }
        const MediaText info = mediaInfo(file, "fuzz.mp3");
        SCOPED_TRACE(round);
        expectSane(info);
        // Every seed carries a title, so a non-empty title shows that a tag was still found after
        // mutation.
        if (!info.Title.empty()) ++tagsFound;
        // The result is discarded. The call is there for the sanitizer to check the TID3v2 path's
        // reads as well.
        tagOf(file);
    }
    // The mutations leave most tags readable enough to be found.
    EXPECT_GT(tagsFound, 2000);
}

TEST(Robustness, RandomBytesBehindAHeader) {
    std::mt19937 random(7);
    for (int round = 0; round < 1000; ++round) {
        // Versions 2 to 4, with random header flags.
        std::string file = std::string("ID3") + char(2 + round % 3) + '\0' + char(random() % 256);
        file += synchsafe(random() % 600);
        const std::size_t length = random() % 700;
        // Every fourth byte on average is 'T', which makes frame-like ids starting with T appear
        // often among the noise.
        for (std::size_t i = 0; i < length; ++i) file.push_back(char(random() % 4 == 0 ? 'T' : random()));
        SCOPED_TRACE(round);
        expectSane(mediaInfo(file, "noise.mp3"));
    }
}

TEST(Robustness, HugeSizesAndEndlessFramesEnd) {
    // Frames that each claim 4 GB, and a tag of twenty thousand empty frames.
    const std::string body = frameBytes(3, {"TIT2", latin1("Title")}, false) +
                             std::string("TPE1\xFF\xFF\xFF\xFF\0\0", 10) + std::string(100, 'x');
    // Version 3 and a flags byte of 0, built by hand so that the size counts the body exactly as
    // given.
    const std::string huge = "ID3\x03" + std::string(2, '\0') + synchsafe(std::uint32_t(body.size())) + body;
    EXPECT_EQ(mediaInfo(huge).Title, " - Title");
    // TPE1 claims FFFFFFFF bytes with only 100 present, so it is dropped while the TIT2 before it
    // is kept.
    EXPECT_EQ(mediaInfo(huge).Artist, "Unknown Artist");

    // Each empty TXXX frame has a 10-byte header and size 0, so the walk must still advance 10
    // bytes per frame to reach "Last".
    std::vector<Frame> many(20000, Frame{"TXXX", ""});
    many.push_back({"TIT2", latin1("Last")});
    const std::string file = tagBytes(3, many);
    EXPECT_EQ(mediaInfo(file).Title, " - Last");
}

TEST_F(MediaFiles, FileAndByteReadsAgreeOnMutatedLargeTags) {
    std::mt19937 random(99);
    const std::string seed =
        tagBytes(3, {{"APIC", pictureData(40000)}, {"TIT2", latin1("Title")}, {"TPE1", latin1("Band")}},
                 {.unsynchronise = true}) +
        audio(100) + trailer("V1", "V1");
    for (int round = 0; round < 60; ++round) {
        std::string file = seed;
        // Four random bytes are overwritten in each round, anywhere in the tag, the picture, the
        // audio or the trailer.
        for (int m = 0; m < 4; ++m) file[random() % file.size()] = char(random());
        const std::string path = write(QStringLiteral("m%1.mp3").arg(round), file);
        const MediaText fromFile = ReadMediaInfo(path);
        // The path is passed as the name, so the file-name fallback gives the same result on both
        // sides.
        const MediaText fromBytes = mediaInfo(file, path);
        SCOPED_TRACE(round);
        EXPECT_EQ(fromFile.Artist, fromBytes.Artist);
        EXPECT_EQ(fromFile.Title, fromBytes.Title);
    }
}

}  // namespace
