/*
 * Holds the in-memory catalog tree and the text storage its file records point into. A volume owns
 * a TextStore whose blocks hold every name, artist and title of its records, so records stay small
 * views that live as long as the volume. Folder nodes keep their plain children apart from the
 * archive nodes hung below file records, each list with its own rows, renumbered after each sort,
 * insert or removal. Catalog owns the root, orders volumes by collation with a byte tiebreak, and
 * can keep removed subtrees alive.
 */
#include "core/catalog/catalog.h"

#include <QCollatorSortKey>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#include "core/text/codepage.h"

namespace quillon {

namespace {

// Folders are added by several threads while a tree is scanned.
std::uint64_t nextNodeId() {
    static std::atomic<std::uint64_t> next{0};
    // Adding one makes the first id 1, so a node's default 0 is never a live id; relaxed order
    // suffices because only uniqueness counts.
    return next.fetch_add(1, std::memory_order_relaxed) + 1;
}

constexpr std::size_t kTextBlockSize = std::size_t{64} * 1024;

}  // namespace

bool hasMp3Extension(std::string_view name) {
    const auto dot = name.rfind('.');
    // The extension must be a dot and exactly three characters: "song.mp3" has its dot at 4 in 8
    // bytes.
    if (dot == std::string_view::npos || name.size() - dot != 4) return false;
    return CodePage::upperAscii(name.substr(dot)) == ".MP3";
}

std::int32_t sizeToKB(std::int64_t bytes) {
    if (bytes <= 0) return 0;
    // Rounded up: 1 byte and 1024 bytes are 1 KB, 1025 bytes are 2 KB; sizes past about 2 TiB stop
    // at the 32-bit maximum.
    const std::int64_t kb = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
    return std::int32_t(std::min<std::int64_t>(kb, std::numeric_limits<std::int32_t>::max()));
}

std::string_view TextStore::add(std::string_view text) {
    if (text.empty()) return {};
    // True on the first call too, since both counters start at 0; the unused tail of the previous
    // block is left behind.
    if (text.size() > m_blockSize - m_blockUsed) {
        // A text larger than a block gets a block of its own size: 70 KiB of text fills a 70 KiB
        // block, and the next text opens another.
        const std::size_t size = std::max(kTextBlockSize, text.size());
        // Keep the newest block last so that the free room at its end is used first.
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        m_blockSize = size;
        m_blockUsed = 0;
    }
    char* at = m_blocks.back().get() + m_blockUsed;
    std::memcpy(at, text.data(), text.size());
    m_blockUsed += text.size();
    return {at, text.size()};
}

void TextStore::adopt(std::unique_ptr<char[]> buffer) {
    // Adopted buffers go in front: the last block stays the one being filled.
    m_blocks.insert(m_blocks.begin(), std::move(buffer));
}

const TMediaInfo* TextStore::addMedia(std::string_view artist, std::string_view title) {
    // A deque keeps earlier entries in place as it grows, so the pointers already given to records
    // stay valid.
    return &m_media.emplace_back(TMediaInfo{artist, title});
}

void TextStore::adoptStore(std::unique_ptr<TextStore> other) {
    if (other) m_stores.push_back(std::move(other));
}

TFolderData NewFolderData(DateTime date) {
    return TFolderData{date, {}};
}

TFileData makeFileData(TextStore& store, std::string_view name, std::int64_t byteSize, DateTime date,
                       std::string_view artist, std::string_view title) {
    TFileData file;
    // The length field is 16 bits, so a longer name is cut to 65535 bytes before it is stored.
    name = name.substr(0, std::numeric_limits<std::uint16_t>::max());
    const std::string_view stored = store.add(name);
    file.NameData = stored.data();
    file.NameLength = std::uint16_t(stored.size());
    file.SizeKB = sizeToKB(byteSize);
    file.Date = date;
    if (hasMp3Extension(name)) file.MediaInfo = store.addMedia(store.add(artist), store.add(title));
    return file;
}

CatalogNode::CatalogNode(std::string text, int level, CatalogNode* parent, TFolderData data)
    : m_text(std::move(text)),
      m_parent(parent),
      m_data(std::move(data)),
      m_id(nextNodeId()),
      m_level(level) {}

CatalogNode* CatalogNode::volume() {
    CatalogNode* node = this;
    while (node && node->m_level > 1) node = node->m_parent;
    return node && node->m_level == 1 ? node : nullptr;
}

const CatalogNode* CatalogNode::volume() const {
    return const_cast<CatalogNode*>(this)->volume();
}

TextStore* CatalogNode::store() const {
    const CatalogNode* v = volume();
    return v ? v->m_store.get() : nullptr;
}

VolumeData* CatalogNode::volumeData() const {
    const CatalogNode* v = volume();
    return v ? v->m_volumeData.get() : nullptr;
}

CatalogNode* CatalogNode::addFolder(std::string name, TFolderData data) {
    CatalogNode* folder = addChild(
        std::unique_ptr<CatalogNode>(new CatalogNode(std::move(name), m_level + 1, this, std::move(data))));
    // Below an archive or a folder inside one, the new folder is an archive folder; below a volume
    // or plain folder it stays a Folder.
    if (m_kind != NodeKind::Folder) folder->m_kind = NodeKind::ArchiveFolder;
    return folder;
}

CatalogNode* CatalogNode::addArchive(std::uint32_t fileIndex) {
    const TFileData& file = m_data.Files[fileIndex];
    std::unique_ptr<CatalogNode> node(
        new CatalogNode(std::string(file.Name()), m_level + 1, this, NewFolderData(file.Date)));
    node->m_kind = NodeKind::Archive;
    node->m_archiveFile = fileIndex;
    // The row counts among the archives, not the children; shownRow adds the children's count to
    // it.
    node->m_row = int(m_archives.size());
    CatalogNode* added = m_archives.emplace_back(std::move(node)).get();
    const auto at =
        std::lower_bound(m_archivesByFile.begin(), m_archivesByFile.end(), fileIndex,
                         [](const CatalogNode* a, std::uint32_t i) { return a->m_archiveFile < i; });
    // Kept sorted by file index, apart from the display order of m_archives, so archiveOf can use
    // a binary search.
    m_archivesByFile.insert(at, added);
    return added;
}

const TFileData* CatalogNode::archiveFile() const {
    if (!isArchive() || !m_parent || m_archiveFile >= m_parent->m_data.Files.size()) return nullptr;
    return &m_parent->m_data.Files[m_archiveFile];
}

CatalogNode* CatalogNode::archiveOf(const TFileData& file) const {
    const std::vector<TFileData>& files = m_data.Files;
    // Only a record lying inside this folder's own Files array has an index here; a record of
    // another folder gives null.
    if (m_archives.empty() || files.empty() || &file < files.data() || &file >= files.data() + files.size())
        return nullptr;
    const auto index = std::uint32_t(&file - files.data());
    const auto at =
        std::lower_bound(m_archivesByFile.begin(), m_archivesByFile.end(), index,
                         [](const CatalogNode* a, std::uint32_t i) { return a->m_archiveFile < i; });
    return at != m_archivesByFile.end() && (*at)->m_archiveFile == index ? *at : nullptr;
}

CatalogNode* CatalogNode::addChild(std::unique_ptr<CatalogNode> node) {
    node->m_row = int(m_children.size());
    m_children.push_back(std::move(node));
    return m_children.back().get();
}

void CatalogNode::renumber(std::size_t from) {
    for (std::size_t i = from; i < m_children.size(); ++i) m_children[i]->m_row = int(i);
}

void CatalogNode::sortByText(std::vector<std::unique_ptr<CatalogNode>>& nodes) {
    if (nodes.size() > 1) {
        const CodePage& cp = activeCodePage();
        struct Keyed {
            QCollatorSortKey key;
            std::unique_ptr<CatalogNode> node;
        };
        std::vector<Keyed> keyed;
        keyed.reserve(nodes.size());
        // Each sort key is computed once per node rather than at every comparison.
        for (auto& child : nodes) keyed.push_back({cp.sortKey(child->m_text), std::move(child)});
        std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            const int c = a.key.compare(b.key);
            // Texts that collate alike still get one order, by their bytes.
            return c != 0 ? c < 0 : a.node->m_text < b.node->m_text;
        });
        for (std::size_t i = 0; i < keyed.size(); ++i) nodes[i] = std::move(keyed[i].node);
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i]->m_row = int(i);
}

void CatalogNode::sortChildren() {
    if (m_children.size() > 1) sortByText(m_children);
    for (auto& child : m_children) child->sortChildren();
    // Archives are sorted in their own list; m_archivesByFile holds the same nodes by file index
    // and needs no change.
    if (m_archives.size() > 1) sortByText(m_archives);
    for (auto& archive : m_archives) archive->sortChildren();
}

Catalog::Catalog() : m_root(new CatalogNode(std::string(kRootText), 0, nullptr, TFolderData{})) {}

CatalogNode* Catalog::addVolume(std::string name, TFolderData data, std::unique_ptr<TextStore> store) {
    std::unique_ptr<CatalogNode> node(new CatalogNode(std::move(name), 1, m_root.get(), std::move(data)));
    // A volume always gets a store and volume data, so store() and volumeData() are null only for
    // the root.
    node->m_store = store ? std::move(store) : std::make_unique<TextStore>();
    node->m_volumeData = std::make_unique<VolumeData>();
    return m_root->addChild(std::move(node));
}

void Catalog::remove(CatalogNode* node) {
    if (!node || !node->m_parent) return;
    CatalogNode* parent = node->m_parent;
    const auto row = std::size_t(node->m_row);
    // An archive also leaves the index by file record, so archiveOf can no longer return it.
    if (node->isArchive()) std::erase(parent->m_archivesByFile, node);
    auto& siblings = node->isArchive() ? parent->m_archives : parent->m_children;
    std::unique_ptr<CatalogNode> taken = std::move(siblings[row]);
    siblings.erase(siblings.begin() + std::ptrdiff_t(row));
    for (std::size_t i = row; i < siblings.size(); ++i) siblings[i]->m_row = int(i);
    // Without keep-removed, the subtree and the records it holds are destroyed when taken goes out
    // of scope.
    if (m_keepRemoved) m_removed.push_back(std::move(taken));
}

void Catalog::clear() {
    if (m_keepRemoved) {
        // Moved out before the clear so the volumes, and the records search hits point into,
        // outlive it.
        for (auto& volume : m_root->m_children) m_removed.push_back(std::move(volume));
    }
    m_root->m_children.clear();
}

namespace {

bool volumeBefore(const CodePage& cp, const std::string& a, const std::string& b) {
    const int c = cp.compare(a, b);
    return c != 0 ? c < 0 : a < b;
}

}  // namespace

void Catalog::renameVolume(CatalogNode* volume, std::string name) {
    if (!volume || volume->m_level != 1) return;
    volume->m_text = std::move(name);
    // Only the volumes are re-sorted: the folders inside keep their order.
    auto& volumes = m_root->m_children;
    const CodePage& cp = activeCodePage();
    std::stable_sort(volumes.begin(), volumes.end(),
                     [&cp](const auto& a, const auto& b) { return volumeBefore(cp, a->m_text, b->m_text); });
    m_root->renumber(0);
}

int Catalog::volumeRowFor(const std::string& name) const {
    const auto& volumes = m_root->m_children;
    const CodePage& cp = activeCodePage();
    // After the volumes of an equal name, as a stable sort of all of them would place it.
    const auto at = std::partition_point(volumes.begin(), volumes.end(), [&](const auto& volume) {
        // The predicate holds while a volume sorts at or before the name: volumes A, B, B, C and
        // the name B give row 3.
        return !volumeBefore(cp, name, volume->m_text);
    });
    return int(at - volumes.begin());
}

CatalogNode* Catalog::moveVolumeFrom(Catalog& other) {
    auto& theirs = other.m_root->m_children;
    if (theirs.empty()) return nullptr;
    std::unique_ptr<CatalogNode> volume = std::move(theirs.back());
    theirs.pop_back();
    // Sorted in full before it joins, so the volume arrives in the order Catalog::sort would give
    // it.
    volume->sortChildren();
    volume->m_parent = m_root.get();
    const auto row = std::size_t(volumeRowFor(volume->m_text));
    auto& volumes = m_root->m_children;
    CatalogNode* placed = volumes.insert(volumes.begin() + std::ptrdiff_t(row), std::move(volume))->get();
    m_root->renumber(row);
    return placed;
}

void Catalog::sort() {
    m_root->sortChildren();
}

CatalogNode* Catalog::findById(std::uint64_t id) {
    std::vector<CatalogNode*> stack{m_root.get()};
    while (!stack.empty()) {
        CatalogNode* node = stack.back();
        stack.pop_back();
        if (node->id() == id) return node;
        for (const auto& child : node->children()) stack.push_back(child.get());
        for (const auto& archive : node->archives()) stack.push_back(archive.get());
    }
    return nullptr;
}

std::int64_t FolderSizeKB(const CatalogNode& node) {
    return countSubtree(node).kb;
}

SubtreeCounts countSubtree(const CatalogNode& node) {
    SubtreeCounts counts;
    std::vector<const CatalogNode*> stack{&node};
    while (!stack.empty()) {
        const CatalogNode* n = stack.back();
        stack.pop_back();
        counts.files += std::int64_t(n->data().Files.size());
        for (const TFileData& f : n->data().Files) counts.kb += f.SizeKB;
        // Only children are walked and counted as folders; archive nodes are not, so an archive
        // counts as its file record's size.
        for (const auto& child : n->children()) {
            ++counts.folders;
            stack.push_back(child.get());
        }
    }
    // For the root each volume was counted as a folder and is taken back out.
    if (node.level() == 0) counts.folders -= std::int64_t(node.childCount());  // volumes are not folders
    return counts;
}

}  // namespace quillon
