#include "core/catalog/catalogfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "core/catalog/writertemporaries.h"

namespace quillon {

namespace {

constexpr std::uint8_t kFolderTag = 2;
constexpr std::uint8_t kFileTag = 4;
constexpr std::size_t kWriteBlock = std::size_t{256} * 1024;

QString toQtPath(const std::string& path) {
    return QString::fromLocal8Bit(path.data(), qsizetype(path.size()));
}

}  // namespace

CatalogWriter::~CatalogWriter() {
    discard();
}

Status CatalogWriter::CreateCatalogFile(const std::string& path) {
    discard();
    m_path = path;
    m_failed = false;
    m_buffer.clear();
    const QString qpath = toQtPath(path);
    const QFileInfo info(qpath);
    const QDir folder = info.dir();
    if (!folder.exists()) QDir().mkdir(folder.path());  // one level only: a missing parent is not made
    m_file = std::make_unique<QSaveFile>(qpath);
    if (!m_file->open(QIODevice::WriteOnly)) {
        m_file.reset();
        return Status::failure(withPath(kCannotCreateFile, path));
    }
    // Where the temporary file has a name, the writers that clean up after killed ones leave it alone.
    markTemporaryInUse(int(m_file->handle()));
    m_buffer.reserve(kWriteBlock + 1024);
    return Status::success();
}

void CatalogWriter::putU16(std::uint16_t v) {
    m_buffer += char(v & 0xFF);
    m_buffer += char(v >> 8);
}

void CatalogWriter::putU32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) m_buffer += char((v >> (8 * i)) & 0xFF);
}

void CatalogWriter::putText(std::string_view text) {
    // A length field holds at most 65535 bytes; longer texts (never produced by the scanner) are cut.
    text = text.substr(0, std::numeric_limits<std::uint16_t>::max());
    putU16(std::uint16_t(text.size()));
    m_buffer.append(text);
    if (m_buffer.size() >= kWriteBlock) flushBuffer();
}

void CatalogWriter::flushBuffer() {
    if (!m_file || m_buffer.empty()) return;
    if (!m_failed) {
        const qint64 written = m_file->write(m_buffer.data(), qint64(m_buffer.size()));
        if (written != qint64(m_buffer.size())) m_failed = true;
    }
    m_buffer.clear();
}

void CatalogWriter::WriteVolumeHeader(std::string_view label, std::string_view sourcePath,
                                      DateTime catalogedAt) {
    std::string source(sourcePath);
    if (source.empty() || source.back() != '/') source += '/';
    putText(source);
    putText(label);
    putU32(dateTimeToDos(catalogedAt));
}

void CatalogWriter::WriteFolderRecord(std::string_view name, std::uint8_t depth, DateTime date) {
    m_buffer += char(kFolderTag);
    m_buffer += char(depth);
    putText(name);
    putU32(dateTimeToDos(date));
}

void CatalogWriter::WriteFileRecord(const TFileData& file) {
    m_buffer += char(kFileTag);
    putText(file.Name());
    putU32(std::uint32_t(file.SizeKB));
    putU32(dateTimeToDos(file.Date));
    // The name alone decides whether media texts follow, on writing as on reading.
    if (hasMp3Extension(file.Name())) {
        putText(file.MediaInfo ? file.MediaInfo->Artist : std::string_view());
        putText(file.MediaInfo ? file.MediaInfo->Title : std::string_view());
    }
}

void CatalogWriter::WriteVolumeTree(const CatalogNode& node) {
    // Depths above 255 do not fit the record's byte; such folders keep the deepest depth it holds.
    const auto depth = std::uint8_t(std::min(node.level() + 1, 255));
    for (const TFileData& file : node.data().Files) WriteFileRecord(file);
    for (const auto& child : node.children()) {
        WriteFolderRecord(child->text(), depth, child->data().Date);
        WriteVolumeTree(*child);
    }
}

Status CatalogWriter::finishRecords() {
    if (!m_file) return Status::failure(withPath(kCannotWriteFile, m_path));
    flushBuffer();
    // On the disk before the rename, so that the moment of the rename is short.
    if (m_failed || !m_file->flush() || ::fdatasync(int(m_file->handle())) != 0) m_failed = true;
    if (m_failed) return Status::failure(withPath(kCannotWriteFile, m_path));
    return Status::success();
}

Status CatalogWriter::CloseCatalogFile() {
    if (!m_file) return Status::failure(withPath(kCannotWriteFile, m_path));
    flushBuffer();
    // QSaveFile keeps small writes in its own buffer; a failure to flush that buffer does not make commit()
    // fail, so it is checked here.
    const bool ok = !m_failed && m_file->flush() && m_file->commit();
    m_file.reset();
    if (!ok) return Status::failure(withPath(kCannotWriteFile, m_path));
    return Status::success();
}

void CatalogWriter::discard() {
    if (m_file) m_file->cancelWriting();
    m_file.reset();
    m_buffer.clear();
}

Status writeVolumeFile(const std::string& path, const CatalogNode& volume, std::string_view label,
                       std::string_view sourcePath) {
    CatalogWriter writer;
    if (Status s = writer.CreateCatalogFile(path); !s) return s;
    writer.WriteVolumeHeader(label, sourcePath, volume.data().Date);
    writer.WriteVolumeTree(volume);
    return writer.CloseCatalogFile();
}

namespace {

// An open catalog file, or nothing. Anything but a regular file is refused before a byte is read: a pipe
// would wait for a writer, a device never end. Opened without waiting for a writer, for the same reason.
class CatalogFileHandle final {
public:
    explicit CatalogFileHandle(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {
        if (m_fd < 0) return;
        struct stat st {};
        if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close();
            return;
        }
        m_size = st.st_size;
    }
    ~CatalogFileHandle() { close(); }
    CatalogFileHandle(const CatalogFileHandle&) = delete;
    CatalogFileHandle& operator=(const CatalogFileHandle&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    off_t size() const { return m_size; }
    // Writers of catalog files write every byte, so a file with a hole (a sparse file) was not written as
    // one. Such a file may claim any size without taking room; it is refused rather than read as endless
    // zeros.
    bool hasHoles() const {
        const off_t hole = ::lseek(m_fd, 0, SEEK_HOLE);
        const bool holes = hole >= 0 && hole < m_size;
        ::lseek(m_fd, 0, SEEK_SET);
        return holes;
    }

    // Bytes read into the buffer: 0 at the end of the file, -1 when reading fails.
    ssize_t read(char* into, std::size_t n) {
        for (;;) {
            const ssize_t got = ::read(m_fd, into, n);
            if (got < 0 && errno == EINTR) continue;
            return got;
        }
    }

private:
    void close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

    int m_fd = -1;
    off_t m_size = 0;
};

// Where the reader takes its bytes: a file or a buffer, read in parts.
using ByteFeed = std::function<ssize_t(char* into, std::size_t n)>;

// The bytes of a catalog file as the reader walks them, held a part at a time: whatever the file's size,
// only what the record being read needs is in memory at once. Records are at most a few hundred KB (three
// texts of up to 65535 bytes), so the window grows at most to that.
class RecordWindow final {
public:
    RecordWindow(ByteFeed feed, std::size_t size)
        : m_feed(std::move(feed)),
          m_buffer(std::make_unique_for_overwrite<char[]>(std::max<std::size_t>(size, 1))),
          m_capacity(std::max<std::size_t>(size, 1)) {}

    // Makes n bytes from the current position readable at data(); false when the input ends (or fails) first.
    // Views into the window last only until the next call.
    bool ensure(std::size_t n) {
        if (m_end - m_pos >= n) return true;
        if (m_ended) return false;
        const std::size_t held = m_end - m_pos;
        if (n > m_capacity) {
            const std::size_t capacity = std::max(n, 2 * m_capacity);
            auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
            std::memcpy(bigger.get(), m_buffer.get() + m_pos, held);
            m_buffer = std::move(bigger);
            m_capacity = capacity;
        } else {
            std::memmove(m_buffer.get(), m_buffer.get() + m_pos, held);
        }
        m_pos = 0;
        m_end = held;
        while (m_end < n) {
            const ssize_t got = m_feed(m_buffer.get() + m_end, m_capacity - m_end);
            if (got <= 0) {
                m_ended = true;
                m_failed = got < 0;
                break;
            }
            m_end += std::size_t(got);
        }
        return m_end - m_pos >= n;
    }
    const char* data() const { return m_buffer.get() + m_pos; }
    void advance(std::size_t n) { m_pos += n; }
    bool atEnd() { return !ensure(1); }
    bool failed() const { return m_failed; }

    std::uint8_t byteAt(std::size_t offset) const { return static_cast<std::uint8_t>(data()[offset]); }
    std::uint16_t u16At(std::size_t offset) const {
        return std::uint16_t(byteAt(offset) | (byteAt(offset + 1) << 8));
    }
    std::uint32_t u32At(std::size_t offset) const {
        return std::uint32_t(u16At(offset)) | (std::uint32_t(u16At(offset + 2)) << 16);
    }
    std::string_view textAt(std::size_t offset) const { return {data() + offset + 2, u16At(offset)}; }

private:
    ByteFeed m_feed;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_ended = false;
    bool m_failed = false;
};

// Files of one folder are gathered here and moved into the folder's list, sized exactly, once the next folder
// starts: a folder's file records always follow its own record, so each folder is filled once.
class FileListBuilder {
public:
    void flushInto(CatalogNode* node) {
        if (!node) return;
        node->data().Files.assign(m_files.begin(), m_files.end());
        m_files.clear();
    }
    void add(const TFileData& file) { m_files.push_back(file); }

private:
    std::vector<TFileData> m_files;
};

// Length of the text field at offset, with its length field; 0 when the window cannot show it whole.
std::size_t textFieldAt(RecordWindow& in, std::size_t offset) {
    if (!in.ensure(offset + 2)) return 0;
    const std::size_t length = 2 + std::size_t(in.u16At(offset));
    return in.ensure(offset + length) ? length : 0;
}

// Reads the records of a catalog file into a new volume. Every record is measured whole before it is used, so
// a record cut short by the end of the file is dropped and nothing is read past the bytes there are. Texts
// are copied into the volume's store as records are read: the memory a file costs is what its records hold.
CatalogNode* readCatalog(RecordWindow& in, std::string volumeName, Catalog& catalog,
                         const RecordErrorHandler& onRecordError, ReadOutcome& outcome) {
    // Header: source path, label, date. A header cut short, or one whose date is not valid, gives no volume.
    const std::size_t pathField = textFieldAt(in, 0);
    const std::size_t labelField = pathField ? textFieldAt(in, pathField) : 0;
    const std::size_t headerSize = pathField + labelField + 4;
    if (!labelField || !in.ensure(headerSize)) return nullptr;
    const std::uint32_t catalogedAt = in.u32At(pathField + labelField);
    if (!isValidDosDateTime(catalogedAt)) return nullptr;
    outcome.sourcePath = std::string(in.textAt(0));
    outcome.label = std::string(in.textAt(pathField));
    in.advance(headerSize);

    auto store = std::make_unique<TextStore>();
    TextStore* texts = store.get();
    CatalogNode* volume =
        catalog.addVolume(std::move(volumeName), NewFolderData(dosToDateTime(catalogedAt)), std::move(store));
    CatalogNode* current = volume;
    FileListBuilder files;

    while (!in.atEnd()) {
        const std::uint8_t tag = in.byteAt(0);
        if (tag == kFileTag) {
            // tag, name, KB, date, and for an MP3 name artist and title
            const std::size_t nameField = textFieldAt(in, 1);
            if (!nameField || !in.ensure(1 + nameField + 8)) {  // cut short: dropped
                ++outcome.droppedFiles;
                break;
            }
            std::size_t size = 1 + nameField + 8;
            const bool mp3 = hasMp3Extension(in.textAt(1));
            std::size_t artistField = 0;
            if (mp3) {
                artistField = textFieldAt(in, size);
                const std::size_t titleField = artistField ? textFieldAt(in, size + artistField) : 0;
                if (!titleField) {
                    ++outcome.droppedFiles;
                    break;
                }
                size += artistField + titleField;
            }
            const std::uint32_t date = in.u32At(1 + nameField + 4);
            // A file whose date is not valid is left out; its media texts are passed over with it, so they
            // are never taken for records.
            if (isValidDosDateTime(date)) {
                TFileData file;
                const std::string_view name = texts->add(in.textAt(1));
                file.NameData = name.data();
                file.NameLength = std::uint16_t(name.size());
                file.SizeKB = std::int32_t(in.u32At(1 + nameField));
                file.Date = dosToDateTime(date);
                if (mp3) {
                    const std::size_t at = 1 + nameField + 8;
                    const std::string_view artist = texts->add(in.textAt(at));
                    file.MediaInfo = texts->addMedia(artist, texts->add(in.textAt(at + artistField)));
                }
                files.add(file);
            } else {
                ++outcome.droppedFiles;
            }
            in.advance(size);
        } else if (tag == kFolderTag) {
            // tag, depth, name, date
            const std::size_t nameField = textFieldAt(in, 2);
            if (!nameField || !in.ensure(2 + nameField + 4)) break;
            const std::uint8_t depth = in.byteAt(1);
            std::string folderName(in.textAt(2));
            const std::uint32_t date = in.u32At(2 + nameField);
            in.advance(2 + nameField + 4);
            files.flushInto(current);
            // Never above the volume, whatever depth the record claims.
            while (current->level() > 1 && current->level() > int(depth) - 1) current = current->parent();
            TFolderData folderData;
            if (isValidDosDateTime(date)) {
                folderData.Date = dosToDateTime(date);
            } else {
                if (onRecordError) onRecordError(std::string(kErrorInFolder) + folderName);
                folderName = "Error";
                folderData.Date = currentDateTime();
            }
            current = current->addFolder(std::move(folderName), std::move(folderData));
        } else {
            in.advance(1);  // any other tag byte is passed over
        }
    }
    files.flushInto(current);
    return volume;
}

}  // namespace

CatalogNode* readCatalogBytes(std::string_view bytes, std::string volumeName, Catalog& catalog,
                              const RecordErrorHandler& onRecordError, std::size_t window) {
    RecordWindow in(
        [&bytes](char* into, std::size_t n) {
            n = std::min(n, bytes.size());
            if (n) std::memcpy(into, bytes.data(), n);
            bytes.remove_prefix(n);
            return ssize_t(n);
        },
        std::min(window, bytes.size()));
    ReadOutcome outcome;
    return readCatalog(in, std::move(volumeName), catalog, onRecordError, outcome);
}

ReadOutcome readCatalogFile(const std::string& path, std::string volumeName, Catalog& catalog,
                            const RecordErrorHandler& onRecordError, const ByteObserver& onBytes) {
    ReadOutcome outcome;
    CatalogFileHandle file(path);
    if (!file.isOpen() || file.hasHoles()) {
        outcome.status = Status::failure(withPath(kCannotOpenFile, path));
        return outcome;
    }
    // Small catalogs get a window of their size, large ones a part of it at a time.
    RecordWindow in(
        [&file, &onBytes](char* into, std::size_t n) {
            const ssize_t got = file.read(into, n);
            if (got > 0 && onBytes) onBytes(std::string_view(into, std::size_t(got)));
            return got;
        },
        std::size_t(std::min<off_t>(kCatalogReadWindow, file.size())));
    outcome.volume = readCatalog(in, std::move(volumeName), catalog, onRecordError, outcome);
    // The observer sees the whole file, also the bytes after the last record the reader needed.
    if (onBytes && outcome.volume && !in.failed()) {
        char rest[4096];
        for (ssize_t got; (got = file.read(rest, sizeof rest)) > 0;)
            onBytes(std::string_view(rest, std::size_t(got)));
    }
    // A file that fails part way is not taken in part.
    if (in.failed()) {
        if (outcome.volume) catalog.remove(outcome.volume);
        outcome.volume = nullptr;
        outcome.status = Status::failure(withPath(kCannotOpenFile, path));
    }
    return outcome;
}

std::string ReadHeaderStrings(const std::string& path) {
    // The two texts lie within the first 2 + 65535 + 2 + 65535 bytes.
    std::string result;
    CatalogFileHandle file(path);
    if (!file.isOpen()) return "ErrorError";
    std::string head(4 + 2 * 65535, '\0');
    std::size_t got = 0;
    while (got < head.size()) {
        const ssize_t n = file.read(head.data() + got, head.size() - got);
        if (n <= 0) break;
        got += std::size_t(n);
    }
    head.resize(got);
    RecordWindow in(
        [&head](char* into, std::size_t n) {
            n = std::min(n, head.size());
            std::memcpy(into, head.data(), n);
            head.erase(0, n);
            return ssize_t(n);
        },
        got);
    const std::size_t pathField = textFieldAt(in, 0);
    result += pathField ? std::string(in.textAt(0)) : std::string("Error");
    const std::size_t labelField = pathField ? textFieldAt(in, pathField) : 0;
    result += labelField ? std::string(in.textAt(pathField)) : std::string("Error");
    return result;
}

}  // namespace quillon
