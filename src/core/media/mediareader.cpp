#include "core/media/mediareader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tdebuglistener.h>
#include <taglib/tiostream.h>
#include <taglib/tstring.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <exception>
#include <exiv2/exiv2.hpp>
#include <mutex>
#include <vector>

#include "core/media/mpegaudio.h"
#include "core/media/videolibrary.h"

namespace quillon {

namespace {

constexpr std::array kAudioExtensions{"aif", "aifc", "aiff", "ape",  "asf", "flac", "m4a", "m4b", "mp3",
                                      "mpc", "oga",  "ogg",  "opus", "spx", "tta",  "wav", "wma", "wv"};
constexpr std::array kVideoExtensions{"3gp",  "avi", "flv", "m2ts", "m4v", "mkv", "mov",  "mp4",
                                      "mpeg", "mpg", "mts", "ogv",  "ts",  "vob", "webm", "wmv"};
constexpr std::array kPhotoExtensions{"arw", "avif", "cr2", "crw", "dng",  "heic", "heif",
                                      "jpe", "jpeg", "jpg", "nef", "orf",  "pef",  "png",
                                      "raf", "rw2",  "srw", "tif", "tiff", "webp"};

// The extension after the last dot, in lower case; empty when it is longer than any we know.
std::string lowerExtension(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || name.size() - dot > 6 ||
        name.find('/', dot) != std::string_view::npos) {
        return {};
    }
    std::string ext(name.substr(dot + 1));
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return ext;
}

std::string utf8(const TagLib::String& text) {
    std::string bytes = text.to8Bit(true);
    // Tags pad with blanks and zeros; a text is kept without them.
    while (!bytes.empty() && static_cast<unsigned char>(bytes.back()) <= ' ') bytes.pop_back();
    std::size_t start = 0;
    while (start < bytes.size() && static_cast<unsigned char>(bytes[start]) <= ' ') ++start;
    return bytes.substr(start);
}

// TagLib's warnings on damaged files would go to the standard error of the program.
class QuietListener final : public TagLib::DebugListener {
public:
    void printMessage(const TagLib::String& /*msg*/) override {}
};

void quietLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        static QuietListener listener;
        TagLib::setDebugListener(&listener);
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

// Reads at most count bytes at offset, through interruptions; the bytes read.
std::size_t readAt(int fd, char* into, std::size_t count, std::int64_t offset) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, into + got, count - got, off_t(offset + std::int64_t(got)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += std::size_t(n);
    }
    return got;
}

// A read-only TagLib stream over a descriptor: the file opened from its folder, by its name alone. Tag
// readers make many small reads near the start and the end of a file; the first and last bytes are read
// once, in two reads, and the reads that fall in them are served from memory.
class DescriptorStream final : public TagLib::IOStream {
public:
    static constexpr long kHeadBytes = 64L * 1024;
    static constexpr long kTailBytes = 16L * 1024;

    DescriptorStream(int fd, std::string name, long length)
        : m_fd(fd), m_name(std::move(name)), m_length(length) {
        m_head.resize(std::size_t(std::min(m_length, kHeadBytes)));
        m_head.resize(readAt(fd, m_head.data(), m_head.size(), 0));
        m_tailStart = std::max(long(m_head.size()), m_length - kTailBytes);
        if (m_tailStart < m_length) {
            m_tail.resize(std::size_t(m_length - m_tailStart));
            m_tail.resize(readAt(fd, m_tail.data(), m_tail.size(), m_tailStart));
        }
    }

    TagLib::FileName name() const override { return m_name.c_str(); }
    TagLib::ByteVector readBlock(unsigned long length) override {
        if (m_position >= m_length) return {};
        length = std::min<unsigned long>(length, static_cast<unsigned long>(m_length - m_position));
        const long end = m_position + long(length);
        TagLib::ByteVector bytes;
        if (end <= long(m_head.size())) {
            bytes.setData(m_head.data() + m_position, static_cast<unsigned int>(length));
        } else if (m_position >= m_tailStart && end <= m_tailStart + long(m_tail.size())) {
            bytes.setData(m_tail.data() + (m_position - m_tailStart), static_cast<unsigned int>(length));
        } else {
            bytes.resize(static_cast<unsigned int>(length));
            bytes.resize(static_cast<unsigned int>(readAt(m_fd, bytes.data(), length, m_position)));
        }
        m_position += long(bytes.size());
        return bytes;
    }
    void writeBlock(const TagLib::ByteVector& /*data*/) override {}
    void insert(const TagLib::ByteVector& /*data*/, unsigned long /*start*/,
                unsigned long /*replace*/) override {}
    void removeBlock(unsigned long /*start*/, unsigned long /*length*/) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return m_fd >= 0; }
    void seek(long offset, Position p) override {
        long base = 0;
        if (p == Current) base = m_position;
        if (p == End) base = m_length;
        m_position = std::max(0L, base + offset);
    }
    long tell() const override { return m_position; }
    long length() override { return m_length; }
    void truncate(long /*length*/) override {}

private:
    int m_fd;
    std::string m_name;
    long m_length = 0;
    long m_position = 0;
    std::string m_head;
    std::string m_tail;
    long m_tailStart = 0;
};

// Bytes in memory under a file name, which TagLib picks the format by (the bytes are copied).
class NamedBytes final : public TagLib::ByteVectorStream {
public:
    NamedBytes(std::string_view bytes, std::string_view name)
        : TagLib::ByteVectorStream(TagLib::ByteVector(bytes.data(), static_cast<unsigned int>(bytes.size()))),
          m_name(name) {}
    TagLib::FileName name() const override { return m_name.c_str(); }

private:
    std::string m_name;
};

// An MP3 file's stream from its first frame after the ID3v2 tag, read through the stream. TagLib's own
// reading of it looks for the last frame of a stream without a Xing header, byte by byte from the end, which
// costs more than all the rest of the file's reading.
std::optional<MpegAudio> mpegAudio(TagLib::IOStream& stream) {
    constexpr unsigned long kBlockBytes = 16UL * 1024;
    const long length = stream.length();
    stream.seek(0);
    const TagLib::ByteVector head = stream.readBlock(10);
    const std::int64_t start = id3v2TagSize(std::string_view(head.data(), head.size()));
    if (start >= length) return std::nullopt;
    std::int64_t end = length;
    if (length - 128 >= start) {
        stream.seek(-128, TagLib::IOStream::End);
        if (stream.readBlock(3) == TagLib::ByteVector("TAG", 3)) end -= 128;
    }
    stream.seek(long(start));
    const TagLib::ByteVector block = stream.readBlock(kBlockBytes);
    return readMpegAudio(std::string_view(block.data(), block.size()), start, end);
}

std::optional<MediaDetail> readAudio(TagLib::IOStream& stream) {
    MediaDetail detail;
    detail.kind = MediaDetail::Kind::Audio;
    try {
        const bool mp3 = lowerExtension(stream.name()) == "mp3";
        const TagLib::FileRef file(&stream, !mp3, TagLib::AudioProperties::Average);
        if (file.isNull()) return std::nullopt;
        if (const TagLib::Tag* tag = file.tag()) {
            detail.artist = utf8(tag->artist());
            detail.title = utf8(tag->title());
            detail.album = utf8(tag->album());
            detail.genre = utf8(tag->genre());
            detail.track = tag->track();
            detail.year = tag->year();
        }
        if (const TagLib::AudioProperties* audio = file.audioProperties()) {
            detail.durationMs = std::uint32_t(std::max(0, audio->lengthInMilliseconds()));
            detail.bitrate = std::uint32_t(std::max(0, audio->bitrate()));
            detail.sampleRate = std::uint32_t(std::max(0, audio->sampleRate()));
            detail.channels = std::uint32_t(std::max(0, audio->channels()));
        }
        if (const std::optional<MpegAudio> audio = mp3 ? mpegAudio(stream) : std::nullopt) {
            detail.durationMs = audio->durationMs;
            detail.bitrate = audio->bitrate;
            detail.sampleRate = audio->sampleRate;
            detail.channels = audio->channels;
        }
    } catch (...) {
        // A damaged file: what was read before the library gave up stays.
    }
    return detail;
}

// "YYYY:MM:DD HH:MM:SS" as EXIF writes it, as "YYYY-MM-DDTHH:MM:SS"; empty for anything else (cameras
// whose clock was never set write blanks or zeros).
std::string exifDate(const std::string& text) {
    static constexpr std::string_view kShape = "dddd:dd:dd dd:dd:dd";
    if (text.size() < kShape.size()) return {};
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == 'd' ? !digit : (text[i] != kShape[i] && !(i == 10 && text[i] == 'T'))) return {};
    }
    if (text.compare(0, 4, "0000") == 0) return {};
    std::string iso = text.substr(0, kShape.size());
    iso[4] = '-';
    iso[7] = '-';
    iso[10] = 'T';
    return iso;
}

std::string exifText(const Exiv2::ExifData& exif, const char* key) {
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end()) return {};
    std::string text = it->toString();
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
    return text;
}

std::uint32_t exifNumber(const Exiv2::ExifData& exif, const char* key) {
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end() || it->count() == 0) return 0;
    const long v = it->toLong();
    return v > 0 ? std::uint32_t(v) : 0;
}

template <class Open>
std::optional<MediaDetail> readPhoto(const Open& open) {
    MediaDetail detail;
    detail.kind = MediaDetail::Kind::Photo;
    try {
        auto image = open();
        if (!image.get()) return std::nullopt;
        image->readMetadata();
        detail.width = std::uint32_t(std::max(0, image->pixelWidth()));
        detail.height = std::uint32_t(std::max(0, image->pixelHeight()));
        const Exiv2::ExifData& exif = image->exifData();
        detail.taken = exifDate(exifText(exif, "Exif.Photo.DateTimeOriginal"));
        if (detail.taken.empty()) detail.taken = exifDate(exifText(exif, "Exif.Image.DateTime"));
        detail.make = exifText(exif, "Exif.Image.Make");
        detail.model = exifText(exif, "Exif.Image.Model");
        if (detail.width == 0 || detail.height == 0) {
            detail.width = exifNumber(exif, "Exif.Photo.PixelXDimension");
            detail.height = exifNumber(exif, "Exif.Photo.PixelYDimension");
        }
    } catch (...) {
        // A damaged file: what was read before the library gave up stays.
    }
    return detail;
}

// Bytes that libavformat reads through callbacks: a file by its descriptor or bytes in memory. A demuxer
// that keeps reading is stopped after a while, so a damaged video never holds cataloging up for long.
struct VideoSource {
    int fd = -1;
    std::string_view bytes;
    std::int64_t size = 0;
    std::int64_t position = 0;
    std::chrono::steady_clock::time_point deadline;

    static int read(void* opaque, std::uint8_t* into, int count) {
        auto* self = static_cast<VideoSource*>(opaque);
        if (std::chrono::steady_clock::now() > self->deadline) return AVERROR_EXIT;
        const std::int64_t left = self->size - self->position;
        if (left <= 0 || count <= 0) return AVERROR_EOF;
        const std::size_t want = std::size_t(std::min<std::int64_t>(count, left));
        std::size_t got = want;
        if (self->fd >= 0) {
            got = readAt(self->fd, reinterpret_cast<char*>(into), want, self->position);
        } else {
            std::memcpy(into, self->bytes.data() + self->position, want);
        }
        if (got == 0) return AVERROR_EOF;
        self->position += std::int64_t(got);
        return int(got);
    }
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
        auto* self = static_cast<VideoSource*>(opaque);
        if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE) return self->size;
        std::int64_t base = 0;
        if ((whence & ~AVSEEK_FORCE) == SEEK_CUR) base = self->position;
        if ((whence & ~AVSEEK_FORCE) == SEEK_END) base = self->size;
        if (offset > self->size - base || base + offset < 0) return AVERROR(EINVAL);
        self->position = base + offset;
        return self->position;
    }
    static int interrupted(void* opaque) {
        return std::chrono::steady_clock::now() > static_cast<VideoSource*>(opaque)->deadline ? 1 : 0;
    }
};

// A video's length, size and codec from its container's headers (the frames are not decoded); the first
// video stream's, else the first stream's codec.
std::optional<MediaDetail> readVideo(VideoSource source) {
    constexpr int kBufferSize = 32 * 1024;
    constexpr auto kLongest = std::chrono::seconds(2);
    source.deadline = std::chrono::steady_clock::now() + kLongest;
    const VideoLibrary* av = videoLibrary();
    if (!av) return std::nullopt;
    auto* buffer = static_cast<std::uint8_t*>(av->malloc(kBufferSize));
    if (!buffer) return std::nullopt;
    AVIOContext* io =
        av->ioAllocContext(buffer, kBufferSize, 0, &source, &VideoSource::read, nullptr, &VideoSource::seek);
    if (!io) {
        av->free(buffer);
        return std::nullopt;
    }
    AVFormatContext* context = av->allocContext();
    if (!context) {
        av->freep(static_cast<void*>(&io->buffer));
        av->ioContextFree(&io);
        return std::nullopt;
    }
    context->pb = io;
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    context->interrupt_callback = {&VideoSource::interrupted, &source};
    // A playlist or a reference to other media would open them, other files or a network address: the file
    // alone is read.
    context->io_open = [](AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
        return AVERROR(EPERM);
    };
    std::optional<MediaDetail> detail;
    // On failure avformat_open_input frees the context.
    if (av->openInput(&context, nullptr, nullptr, nullptr) == 0) {
        MediaDetail found;
        found.kind = MediaDetail::Kind::Video;
        if (context->duration > 0) {
            found.durationMs = std::uint32_t(std::min<std::int64_t>(context->duration / 1000, UINT32_MAX));
        }
        if (context->bit_rate > 0)
            found.bitrate = std::uint32_t(std::min<std::int64_t>(context->bit_rate / 1000, UINT32_MAX));
        const AVCodecParameters* chosen = nullptr;
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            const AVCodecParameters* p = context->streams[i]->codecpar;
            if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
                chosen = p;
                break;
            }
            if (!chosen) chosen = p;
        }
        if (chosen) {
            found.width = std::uint32_t(std::max(0, chosen->width));
            found.height = std::uint32_t(std::max(0, chosen->height));
            if (chosen->codec_id != AV_CODEC_ID_NONE) found.codec = av->codecName(chosen->codec_id);
        }
        detail = std::move(found);
        av->closeInput(&context);
    }
    av->freep(static_cast<void*>(&io->buffer));
    av->ioContextFree(&io);
    return detail;
}

// True when exiv2 takes the bytes (a file's first bytes) for an image. Its video readers (QuickTime, RIFF,
// Matroska, ASF) are left out: they are not what it reads photos with, and a few hundred damaged bytes keep
// them busy for seconds.
bool photoType(std::string_view head) {
    constexpr std::array kVideoTypes{20, 21, 22, 24};  // riff, mkv, qtime, asf
    try {
        const int type = Exiv2::ImageFactory::getType(reinterpret_cast<const Exiv2::byte*>(head.data()),
                                                      long(head.size()));
        return type != 0 && std::find(kVideoTypes.begin(), kVideoTypes.end(), type) == kVideoTypes.end();
    } catch (...) {
        return false;
    }
}

// A photo from its descriptor. A JPEG file keeps all that is read of it before its image data: its first
// bytes, read at once, are read from memory (a whole small file the same way). Anything else, and a JPEG
// file whose head was not enough, is read through the file.
std::optional<MediaDetail> readPhotoFile(int fd, std::int64_t size) {
    constexpr std::int64_t kHeadBytes = std::int64_t{256} * 1024;
    std::string head(std::size_t(std::min(size, kHeadBytes)), '\0');
    head.resize(readAt(fd, head.data(), head.size(), 0));
    if (!photoType(head)) return std::nullopt;
    const bool jpeg = head.size() >= 2 && head[0] == '\xFF' && head[1] == '\xD8';
    if (std::int64_t(head.size()) == size || jpeg) {
        std::optional<MediaDetail> detail = readPhoto([&head] {
            return Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(head.data()),
                                             long(head.size()));
        });
        if (std::int64_t(head.size()) == size || (detail && detail->width != 0)) return detail;
    }
    const std::string procPath = "/proc/self/fd/" + std::to_string(fd);
    return readPhoto([&procPath] { return Exiv2::ImageFactory::open(procPath, false); });
}

}  // namespace

std::string MediaDetail::camera() const {
    if (make.empty()) return model;
    if (model.empty()) return make;
    if (model.size() >= make.size() && std::equal(make.begin(), make.end(), model.begin(),
                                                  [](char a, char b) { return (a | 0x20) == (b | 0x20); })) {
        return model;
    }
    return make + ' ' + model;
}

namespace {

// An extension of at most 4 letters, lower-cased, as one number (0 for none and for a longer one): every
// file name of a tree is asked about, and comparing texts showed in the time of an update.
constexpr std::uint32_t extensionKey(std::string_view ext) {
    if (ext.empty() || ext.size() > 4) return 0;
    std::uint32_t key = 0;
    for (const char c : ext) {
        key = key << 8 | static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return key;
}

struct FamilyKey {
    std::uint32_t key;
    MediaFamily family;
};

std::vector<FamilyKey> familyKeys() {
    std::vector<FamilyKey> keys;
    const auto add = [&keys](const auto& list, MediaFamily family) {
        for (const char* ext : list) keys.push_back({extensionKey(ext), family});
    };
    add(kAudioExtensions, MediaFamily::Audio);
    add(kPhotoExtensions, MediaFamily::Photo);
    add(kVideoExtensions, MediaFamily::Video);
    std::sort(keys.begin(), keys.end(), [](const FamilyKey& a, const FamilyKey& b) { return a.key < b.key; });
    return keys;
}

}  // namespace

MediaFamily mediaFamilyOf(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return MediaFamily::None;
    const std::uint32_t key = extensionKey(name.substr(dot + 1));
    if (key == 0) return MediaFamily::None;
    static const std::vector<FamilyKey> keys = familyKeys();
    const auto found = std::lower_bound(
        keys.begin(), keys.end(), key, [](const FamilyKey& k, std::uint32_t value) { return k.key < value; });
    return found != keys.end() && found->key == key ? found->family : MediaFamily::None;
}

std::optional<MediaDetail> readMediaDetail(const std::string& path) {
    return readMediaDetailAt(AT_FDCWD, path);
}

std::optional<MediaDetail> readMediaDetailAt(int folderFd, std::string_view name) {
    const MediaFamily family = mediaFamilyOf(name);
    if (family == MediaFamily::None) return std::nullopt;
    quietLibraries();
    const std::string fileName(name);
    const int fd = ::openat(folderFd, fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<MediaDetail> detail;
    // Only regular files: a FIFO or a device named like a song would block or never end.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (family == MediaFamily::Audio) {
            DescriptorStream stream(fd, fileName, long(st.st_size));
            detail = readAudio(stream);
        } else if (family == MediaFamily::Video) {
            VideoSource source;
            source.fd = fd;
            source.size = st.st_size;
            detail = readVideo(source);
        } else {
            detail = readPhotoFile(fd, st.st_size);
        }
    }
    ::close(fd);
    return detail;
}

std::optional<MediaDetail> readMediaDetailFromBytes(std::string_view bytes, std::string_view name) {
    const MediaFamily family = mediaFamilyOf(name);
    if (family == MediaFamily::None) return std::nullopt;
    quietLibraries();
    if (family == MediaFamily::Audio) {
        try {
            NamedBytes stream(bytes, name);
            return readAudio(stream);
        } catch (...) {
            return std::nullopt;
        }
    }
    if (family == MediaFamily::Video) {
        VideoSource source;
        source.bytes = bytes;
        source.size = std::int64_t(bytes.size());
        return readVideo(source);
    }
    if (!photoType(bytes)) return std::nullopt;
    return readPhoto([bytes] {
        return Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.data()),
                                         long(bytes.size()));
    });
}

}  // namespace quillon
