/*
 * Builds small media files byte by byte for tests, writes them to disk, and then tags the audio
 * through TagLib and the JPEG through exiv2. The helpers be and le append integers in big- or
 * little-endian order, and each format builder returns a whole file as a std::string of bytes.
 * writeBareMedia chooses the builder from the sample name's extension and writes its bytes.
 * writeMediaSample calls writeBareMedia first and then reopens the file it just wrote, so tags
 * always go onto a freshly made bare file.
 */
#include "media/mediasamples.h"

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <array>
#include <cstdint>
#include <exiv2/exiv2.hpp>
#include <fstream>

namespace quillon::test {

namespace {

using Bytes = std::string;

// Appends the low n bytes of v, most significant first: be(out, 34, 3) appends 00 00 22. Bytes of
// v above the first n are dropped.
void be(Bytes& out, std::uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) out += char((v >> (8 * i)) & 0xFF);
}
// Same as be, but least significant byte first: le(out, 0x1234, 2) appends 34 12.
void le(Bytes& out, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out += char((v >> (8 * i)) & 0xFF);
}

// Every audio builder uses this rate, so lengths in samples come out as kRate * seconds.
constexpr unsigned kRate = 44100;

// fLaC and a STREAMINFO block: 16-bit stereo at 44.1 kHz, seconds long.
Bytes flac(unsigned seconds) {
    Bytes out = "fLaC";
    out += char(0x80);  // last block, STREAMINFO
    // The block body is 34 bytes: 2 + 2 block sizes, 3 + 3 frame sizes, 8 packed bytes and the 16
    // bytes appended at the end.
    be(out, 34, 3);
    be(out, 4096, 2);
    be(out, 4096, 2);
    be(out, 0, 3);
    be(out, 0, 3);
    // For example, 2 seconds gives 88200 samples, well inside the 36-bit field.
    const std::uint64_t samples = std::uint64_t(kRate) * seconds;
    // 20 bits rate, 3 bits channels - 1, 5 bits bits per sample - 1, 36 bits samples.
    be(out, (std::uint64_t(kRate) << 44) | (std::uint64_t(1) << 41) | (std::uint64_t(15) << 36) | samples, 8);
    // The last 16 bytes of STREAMINFO, the MD5 signature, stay zero.
    out.append(16, '\0');
    return out;
}

// CRC-32 with polynomial 0x04C11DB7, processed most significant bit first, starting from 0 and
// with no final inversion, computed over a whole page.
std::uint32_t oggCrc(const Bytes& page) {
    // The 256-entry table is built once, on the first call.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int j = 0; j < 8; ++j) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    std::uint32_t crc = 0;
    for (const char c : page) crc = (crc << 8) ^ table[((crc >> 24) ^ static_cast<unsigned char>(c)) & 0xFF];
    return crc;
}

// One Ogg page holding whole packets (each under 255 * 255 bytes).
Bytes oggPage(const std::vector<Bytes>& packets, std::uint64_t granule, std::uint32_t sequence,
              std::uint8_t flags) {
    Bytes lacing;
    Bytes body;
    for (const Bytes& packet : packets) {
        std::size_t left = packet.size();
        // A 300-byte packet gets lacing values 255, 45. A packet of exactly 255 bytes gets 255, 0,
        // because only a value under 255 ends a packet.
        while (left >= 255) {
            lacing += char(255);
            left -= 255;
        }
        lacing += char(left);
        body += packet;
    }
    Bytes page = "OggS";
    page += '\0';
    page += char(flags);
    le(page, granule, 8);
    // Every page uses the same serial, so the pages form one logical stream.
    le(page, 0x51554C4C, 4);  // serial
    le(page, sequence, 4);
    le(page, 0, 4);  // CRC, filled in below
    // The segment count takes one byte, so all the packets on a page together may use at most 255
    // lacing values.
    page += char(lacing.size());
    page += lacing + body;
    // The CRC is computed while its field is still zero, then stored little-endian at offset 22,
    // which is 4 + 1 + 1 + 8 + 4 + 4.
    const std::uint32_t crc = oggCrc(page);
    for (int i = 0; i < 4; ++i) page[22 + i] = char((crc >> (8 * i)) & 0xFF);
    return page;
}

// Writes three pages. The identification header goes alone on a beginning-of-stream page (flag 2),
// and the comment and setup headers share the second page. One 64-byte zero packet goes on an
// end-of-stream page (flag 4), whose granule kRate * seconds (132300 for 3 seconds) carries the
// stream length in samples.
Bytes vorbis(unsigned seconds) {
    Bytes id = "\x01vorbis";
    // Version 0, then 2 channels and the rate. Of the three bitrates only the nominal one, 128000,
    // is set.
    le(id, 0, 4);
    id += char(2);
    le(id, kRate, 4);
    le(id, 0, 4);
    le(id, 128000, 4);
    le(id, 0, 4);
    id += char(0xB8);
    id += char(1);
    Bytes comment = "\x03vorbis";
    // A 4-byte vendor string, then zero user comments and the framing bit, which leaves the tags
    // for TagLib to write.
    le(comment, 4, 4);
    comment += "test";
    le(comment, 0, 4);
    comment += char(1);
    const Bytes setup = Bytes("\x05vorbis") + Bytes(8, '\0');
    return oggPage({id}, 0, 0, 2) + oggPage({comment, setup}, 0, 1, 0) +
           oggPage({Bytes(64, '\0')}, std::uint64_t(kRate) * seconds, 2, 4);
}

// Uses the same three-page layout as vorbis. The head holds version 1, 2 channels, pre-skip 312,
// input rate 48000, gain 0 and mapping family 0.
Bytes opus(unsigned seconds) {
    Bytes head = "OpusHead";
    head += char(1);
    head += char(2);
    le(head, 312, 2);
    le(head, 48000, 4);
    le(head, 0, 2);
    head += '\0';
    Bytes tags = "OpusTags";
    le(tags, 4, 4);
    tags += "test";
    le(tags, 0, 4);
    // Opus granules count 48 kHz samples including the pre-skip. For 2 seconds the last page
    // carries 312 + 96000 = 96312, and removing the pre-skip leaves exactly 2 seconds.
    return oggPage({head}, 0, 0, 2) + oggPage({tags}, 0, 1, 0) +
           oggPage({Bytes(64, '\0')}, 312 + std::uint64_t(48000) * seconds, 2, 4);
}

// The 4-byte big-endian size also counts the 8 header bytes, so a 10-byte payload gives a size of
// 18.
Bytes atom(const char* type, const Bytes& payload) {
    Bytes out;
    be(out, 8 + payload.size(), 4);
    out += type;
    return out + payload;
}

// A minimal audio MP4: ftyp, then a moov holding mvhd and one trak whose stbl contains only an
// mp4a description, then 16 zero bytes of mdat.
Bytes m4a(unsigned seconds) {
    Bytes ftyp = "M4A ";
    be(ftyp, 0, 4);
    ftyp += "M4A mp42isom";
    Bytes mvhd;
    be(mvhd, 0, 4);
    be(mvhd, 0, 4);
    be(mvhd, 0, 4);
    // Timescale 1000, so the duration is in milliseconds, for example 4000 for 4 seconds.
    be(mvhd, 1000, 4);
    be(mvhd, 1000ULL * seconds, 4);
    mvhd.append(80, '\0');
    Bytes mdhd;
    be(mdhd, 0, 4);
    be(mdhd, 0, 4);
    be(mdhd, 0, 4);
    // The media timescale is the sample rate, so the duration equals the sample count: 176400 for
    // 4 seconds.
    be(mdhd, kRate, 4);
    be(mdhd, std::uint64_t(kRate) * seconds, 4);
    be(mdhd, 0x55C4, 2);
    be(mdhd, 0, 2);
    Bytes hdlr;
    be(hdlr, 0, 4);
    be(hdlr, 0, 4);
    hdlr += "soun";
    hdlr.append(13, '\0');
    Bytes entry;
    entry.append(6, '\0');
    be(entry, 1, 2);   // data reference
    be(entry, 0, 8);   // version, revision, vendor
    be(entry, 2, 2);   // channels
    be(entry, 16, 2);  // bits per sample
    be(entry, 0, 4);
    // The sample rate in 16.16 fixed point.
    be(entry, std::uint64_t(kRate) << 16, 4);
    Bytes stsd;
    be(stsd, 0, 4);
    be(stsd, 1, 4);
    stsd += atom("mp4a", entry);
    const Bytes stbl = atom("stbl", atom("stsd", stsd));
    const Bytes mdia = atom("mdia", atom("mdhd", mdhd) + atom("hdlr", hdlr) + atom("minf", stbl));
    return atom("ftyp", ftyp) + atom("moov", atom("mvhd", mvhd) + atom("trak", mdia)) +
           atom("mdat", Bytes(16, '\0'));
}

// Prepends a 4-byte version-and-flags word. Flags below 2^24 leave the version byte at 0.
Bytes fullAtom(const char* type, std::uint32_t flags, const Bytes& payload) {
    Bytes head;
    be(head, flags, 4);
    return atom(type, head + payload);
}

// The identity transform as movie headers store it. The last column is 2.30 fixed point and the
// rest are 16.16, so both 0x40000000 and 0x10000 mean 1.0.
Bytes matrix() {
    Bytes out;
    for (const std::uint64_t v : {0x10000ULL, 0ULL, 0ULL, 0ULL, 0x10000ULL, 0ULL, 0ULL, 0ULL, 0x40000000ULL})
        be(out, v, 4);
    return out;
}

// An MP4 file with one H.264 video track at 25 frames a second, each frame 16 bytes of zeros.
Bytes mp4(unsigned seconds, unsigned width, unsigned height) {
    // The media timescale is 25, so each frame lasts one tick and frames is also the media
    // duration: 3 seconds gives 75.
    const unsigned long long frames = 25ULL * seconds;
    Bytes ftyp = "isom";
    be(ftyp, 512, 4);
    ftyp += "isomiso2avc1mp41";
    Bytes mvhd;
    for (const std::uint64_t v : {0ULL, 0ULL, 1000ULL, 1000ULL * seconds}) be(mvhd, v, 4);
    // Rate 1.0 in 16.16 and volume 1.0 in 8.8, followed by reserved bytes, the matrix and
    // pre-defined zeros, and finally the next track id, 2.
    be(mvhd, 0x10000, 4);
    be(mvhd, 0x100, 2);
    mvhd.append(10, '\0');
    mvhd += matrix();
    mvhd.append(24, '\0');
    be(mvhd, 2, 4);
    Bytes tkhd;
    // Creation time, modification time, track id 1, a reserved word, then the duration in the
    // movie's 1000 timescale.
    for (const std::uint64_t v : {0ULL, 0ULL, 1ULL, 0ULL, 1000ULL * seconds}) be(tkhd, v, 4);
    tkhd.append(16, '\0');
    tkhd += matrix();
    be(tkhd, std::uint64_t(width) << 16, 4);
    be(tkhd, std::uint64_t(height) << 16, 4);
    Bytes mdhd;
    for (const std::uint64_t v : {0ULL, 0ULL, 25ULL, frames}) be(mdhd, v, 4);
    be(mdhd, 0x55C4, 2);
    be(mdhd, 0, 2);
    Bytes hdlr;
    be(hdlr, 0, 4);
    hdlr += "vide";
    hdlr.append(12, '\0');
    hdlr += std::string("Video\0", 6);
    const Bytes avcc =
        atom("avcC", Bytes("\x01\x42\x00\x1e\xff\xe1\x00\x04\x67\x42\x00\x1e\x01\x00\x02\x68\xce", 17));
    Bytes entry(6, '\0');
    be(entry, 1, 2);
    entry.append(16, '\0');
    be(entry, width, 2);
    be(entry, height, 2);
    // 72 dpi horizontally and vertically as 16.16 (72 << 16 = 0x480000), then frame count 1, an
    // empty 32-byte compressor name, depth 24 and pre-defined -1.
    be(entry, 0x480000, 4);
    be(entry, 0x480000, 4);
    be(entry, 0, 4);
    be(entry, 1, 2);
    entry.append(32, '\0');
    be(entry, 0x18, 2);
    be(entry, 0xFFFF, 2);
    entry += avcc;
    Bytes stsd;
    be(stsd, 1, 4);
    stsd += atom("avc1", entry);
    Bytes stts, stsc, stsz, stco;
    // stts holds one run of frames samples lasting 1 tick each. stsc puts all frames in chunk 1,
    // and stsz gives every sample 16 bytes.
    for (const std::uint64_t v : {1ULL, frames, 1ULL}) be(stts, v, 4);
    for (const std::uint64_t v : {1ULL, 1ULL, frames, 1ULL}) be(stsc, v, 4);
    for (const std::uint64_t v : {16ULL, frames}) be(stsz, v, 4);
    // The moov size does not depend on dataOffset, because stco stores the offset in a fixed 4
    // bytes.
    const auto moovWith = [&](std::uint64_t dataOffset) {
        Bytes chunk;
        be(chunk, 1, 4);
        be(chunk, dataOffset, 4);
        const Bytes stbl =
            atom("stbl", fullAtom("stsd", 0, stsd) + fullAtom("stts", 0, stts) + fullAtom("stsc", 0, stsc) +
                             fullAtom("stsz", 0, stsz) + fullAtom("stco", 0, chunk));
        Bytes dref;
        be(dref, 1, 4);
        dref += fullAtom("url ", 1, {});
        const Bytes minf = atom(
            "minf", fullAtom("vmhd", 1, Bytes(8, '\0')) + atom("dinf", fullAtom("dref", 0, dref)) + stbl);
        const Bytes trak =
            atom("trak", fullAtom("tkhd", 3, tkhd) +
                             atom("mdia", fullAtom("mdhd", 0, mdhd) + fullAtom("hdlr", 0, hdlr) + minf));
        return atom("moov", fullAtom("mvhd", 0, mvhd) + trak);
    };
    const Bytes head = atom("ftyp", ftyp);
    // A first build with offset 0 only measures moov. The real offset is ftyp + moov + the 8-byte
    // mdat header, which is where the first frame starts.
    const std::size_t moovSize = moovWith(0).size();
    return head + moovWith(head.size() + moovSize + 8) + atom("mdat", Bytes(std::size_t(16) * frames, '\0'));
}

// MPEG-1 Layer III frames at 128 kbit/s, 44.1 kHz: 417 bytes and 1152 samples each.
Bytes mp3(unsigned seconds) {
    Bytes frame("\xFF\xFB\x90\x64", 4);
    frame.append(417 - 4, '\0');
    Bytes out;
    // Only whole frames are written: 2 seconds gives 88200 / 1152 = 76 frames, slightly short of 2
    // seconds.
    for (unsigned i = 0; i < seconds * kRate / 1152; ++i) out += frame;
    return out;
}

Bytes pcm(unsigned seconds) {
    // 4 bytes per sample frame (2 channels of 16 bits), so 1 second is 176400 bytes of silence.
    return Bytes(std::size_t(kRate) * 4 * seconds, '\0');
}

Bytes wav(unsigned seconds) {
    Bytes fmt;
    le(fmt, 1, 2);
    le(fmt, 2, 2);
    le(fmt, kRate, 4);
    le(fmt, kRate * 4, 4);
    le(fmt, 4, 2);
    le(fmt, 16, 2);
    const Bytes data = pcm(seconds);
    Bytes body = "WAVEfmt ";
    le(body, fmt.size(), 4);
    body += fmt + "data";
    le(body, data.size(), 4);
    body += data;
    Bytes out = "RIFF";
    // The RIFF size counts everything after the size field. For 1 second that is 8 + 4 + 16 + 4 +
    // 4 + 176400 = 176436.
    le(out, body.size(), 4);
    return out + body;
}

Bytes aiff(unsigned seconds) {
    Bytes comm;
    be(comm, 2, 2);
    // This counts sample frames, not bytes.
    be(comm, std::uint64_t(kRate) * seconds, 4);
    be(comm, 16, 2);
    // 44100 as an 80-bit extended float.
    comm += Bytes("\x40\x0E\xAC\x44\x00\x00\x00\x00\x00\x00", 10);
    Bytes ssnd;
    // The offset and block size, both 0, come before the sound data.
    be(ssnd, 0, 8);
    ssnd += pcm(seconds);
    Bytes body = "AIFFCOMM";
    be(body, comm.size(), 4);
    body += comm + "SSND";
    be(body, ssnd.size(), 4);
    body += ssnd;
    Bytes out = "FORM";
    be(out, body.size(), 4);
    return out + body;
}

// A baseline JPEG of the size given: markers up to the scan, a scan of zeros, its end.
Bytes jpeg(unsigned width, unsigned height) {
    Bytes out("\xFF\xD8", 2);
    out += Bytes("\xFF\xDB", 2);
    // Length 67 = 2 + 1 + 64: table 0 with all 64 entries set to 1.
    be(out, 67, 2);
    out += '\0';
    out.append(64, char(1));
    out += Bytes("\xFF\xC0", 2);
    // Length 17 = 2 + 1 + 2 + 2 + 1 + 3 components × 3 bytes. Height is written before width.
    be(out, 17, 2);
    out += char(8);
    be(out, height, 2);
    be(out, width, 2);
    out += Bytes("\x03\x01\x22\x00\x02\x11\x00\x03\x11\x00", 10);
    out += Bytes("\xFF\xDA", 2);
    // Length 12 = 2 + 1 + 3 × 2 + 3.
    be(out, 12, 2);
    out += Bytes("\x03\x01\x00\x02\x00\x03\x00\x00\x3F\x00", 10);
    out.append(32, '\0');
    out += Bytes("\xFF\xD9", 2);
    return out;
}

std::string extension(const std::string& name) {
    // Returns the text after the last dot, with case kept. A name without a dot returns whole,
    // because npos + 1 wraps to 0.
    return name.substr(name.rfind('.') + 1);
}

}  // namespace

std::vector<MediaSample> mediaSamples() {
    // Leaves make empty, which sends these samples down writeMediaSample's TagLib path.
    const auto audio = [](const char* name, const char* artist, const char* title, const char* album,
                          unsigned track, unsigned year, unsigned seconds) {
        MediaSample sample;
        sample.name = name;
        sample.artist = artist;
        sample.title = title;
        sample.album = album;
        sample.track = track;
        sample.year = year;
        sample.seconds = seconds;
        return sample;
    };
    // The only sample with a make, so the only one tagged through exiv2.
    MediaSample photo;
    photo.name = "IMG_0001.JPG";
    photo.width = 64;
    photo.height = 48;
    photo.taken = "2019:07:14 09:30:05";
    photo.make = "Canon";
    photo.model = "Canon EOS 5D";
    return {
        audio("Loud.flac", "Flac Band", "Lossless", "Free", 3, 2001, 2),
        audio("Night.ogg", "Vorbis Choir", "Nocturne", "Ogg Works", 7, 1999, 3),
        audio("Talk.opus", "Opus Voice", "Speech", "Podcasts", 12, 2020, 2),
        audio("Tune.m4a", "Apple Seed", "Orchard", "Trees", 1, 2009, 4),
        audio("Hit.mp3", "Mpeg Star", "Layer Three", "Charts", 9, 1995, 2),
        audio("Field.wav", "Wave Maker", "Surf", "Beach", 2, 2011, 1),
        audio("Pipe.aiff", "Organ Grinder", "Bellows", "Church", 4, 1987, 1),
        photo,
    };
}

MediaSample videoSample() {
    MediaSample sample;
    sample.name = "Clip.mp4";
    sample.seconds = 3;
    sample.width = 320;
    sample.height = 240;
    return sample;
}

bool writeBareMedia(const MediaSample& sample, const std::string& path) {
    const std::string ext = extension(sample.name);
    Bytes bytes;
    if (ext == "flac") bytes = flac(sample.seconds);
    if (ext == "ogg") bytes = vorbis(sample.seconds);
    if (ext == "opus") bytes = opus(sample.seconds);
    if (ext == "m4a") bytes = m4a(sample.seconds);
    if (ext == "mp3") bytes = mp3(sample.seconds);
    if (ext == "wav") bytes = wav(sample.seconds);
    if (ext == "aiff") bytes = aiff(sample.seconds);
    // The comparison is case-sensitive, so "JPG" matches but "jpg" would not.
    if (ext == "JPG") bytes = jpeg(sample.width, sample.height);
    if (ext == "mp4") bytes = mp4(sample.seconds, sample.width, sample.height);
    // An unknown extension returns before any file is opened, so no file is created.
    if (bytes.empty()) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // False when opening or writing failed.
    return bool(out);
}

bool writeMediaSample(const MediaSample& sample, const std::string& path) {
    if (!writeBareMedia(sample, path)) return false;
    if (extension(sample.name) == "mp4") return true;  // nothing to tag
    try {
        // A non-empty make selects the EXIF path; every other sample falls through to TagLib.
        if (!sample.make.empty()) {
            auto image = Exiv2::ImageFactory::open(path);
            if (!image.get()) return false;
            Exiv2::ExifData exif;
            exif["Exif.Image.Make"] = sample.make;
            exif["Exif.Image.Model"] = sample.model;
            exif["Exif.Photo.DateTimeOriginal"] = sample.taken;
            image->setExifData(exif);
            image->writeMetadata();
            return true;
        }
        TagLib::FileRef file(path.c_str());
        // A null reference or missing tag means TagLib could not read the file just written.
        if (file.isNull() || !file.tag()) return false;
        TagLib::Tag* tag = file.tag();
        tag->setArtist(TagLib::String(sample.artist, TagLib::String::UTF8));
        tag->setTitle(TagLib::String(sample.title, TagLib::String::UTF8));
        tag->setAlbum(TagLib::String(sample.album, TagLib::String::UTF8));
        tag->setTrack(sample.track);
        tag->setYear(sample.year);
        return file.save();
    } catch (...) {
        return false;
    }
}

}  // namespace quillon::test
