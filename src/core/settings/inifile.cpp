/*
 * Keeps an INI file as its own lines, each with the line end it had, so text() reproduces
 * untouched lines byte for byte. Every lookup classifies lines again and matches section and key
 * names case-insensitively, ASCII only. Writes replace a value in place, add a key after its
 * section's last non-blank line, or append a new section at the end. Reads trim the value and
 * strip one matching pair of quotes; encodeValue adds quotes where that would lose text. fromText
 * splits text into lines, load feeds a file to it, and save writes text() through QSaveFile.
 */
#include "core/settings/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdint>
#include <limits>

#include "core/text/codepage.h"

namespace quillon {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Only spaces and tabs are trimmed; line breaks never reach here because fromText splits on them.
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Sizes must match, and then each byte is compared after upperAscii.
bool equalsNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (CodePage::upperAscii(a[i]) != CodePage::upperAscii(b[i])) return false;
    }
    return true;
}

bool isQuote(char c) {
    return c == '"' || c == '\'';
}

bool hasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// What a line is, read the way the profile functions read it.
struct LineInfo {
    enum Kind { Other, Section, Key } kind = Other;
    std::string_view name;
    std::size_t valueStart = 0;  // for a key: where the text after '=' begins
};

// The section check comes first, so "[a=b]" is a section, not a key. "[ Main ]x" gives the name
// "Main".
LineInfo classify(std::string_view line) {
    const std::string_view text = trimBlanks(line);
    if (text.empty() || text.front() == ';') return {};
    if (text.front() == '[') {
        // A header without its ']' still opens the section, as on Windows.
        std::string_view name = text.substr(1);
        name = name.substr(0, name.find(']'));
        return {LineInfo::Section, trimBlanks(name), 0};
    }
    // valueStart indexes the untrimmed line. For "  Size = 10", the name is "Size" and valueStart
    // is 8. A line with '=' but no name is Other.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return {};
    const std::string_view name = trimBlanks(line.substr(0, eq));
    if (name.empty()) return {};
    return {LineInfo::Key, name, eq + 1};
}

std::string decodeValue(std::string_view raw) {
    std::string_view v = trimBlanks(raw);
    // For example, '  "  x " ' reads as '  x '. Unmatched quotes, or a lone quote character, are
    // kept.
    if (v.size() >= 2 && isQuote(v.front()) && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    return std::string(v);
}

// A value that would lose blanks or a pair of quotes when read back is wrapped in one more pair of quotes.
std::string encodeValue(std::string_view value) {
    // For example, " a" is stored as "\" a\"", and 'x' in single quotes is stored wrapped in
    // double quotes, so both read back unchanged.
    const bool losesBlanks = !value.empty() && (isBlank(value.front()) || isBlank(value.back()));
    const bool losesQuotes = value.size() >= 2 && isQuote(value.front()) && value.back() == value.front();
    if (losesBlanks || losesQuotes) return '"' + std::string(value) + '"';
    return std::string(value);
}

// A ']' would end the name early, and outer blanks would be trimmed away, so such names could not
// be found again. An empty name is allowed.
bool isStorableSection(std::string_view section) {
    return !hasLineBreak(section) && section.find(']') == std::string_view::npos &&
           trimBlanks(section) == section;
}

// A key starting with '[' would read as a section and one starting with ';' as a comment. An '='
// would split the key.
bool isStorableKey(std::string_view key) {
    return !key.empty() && !hasLineBreak(key) && key.find('=') == std::string_view::npos &&
           key.front() != '[' && key.front() != ';' && trimBlanks(key) == key;
}

}  // namespace

// For example, "a\r\nb\nc" gives a (CR LF), b (LF) and c (no line end). The first line end seen
// becomes m_newline, used for inserted lines. A final line break adds no empty line.
IniFile IniFile::fromText(std::string_view text) {
    IniFile ini;
    bool styleFound = false;
    while (!text.empty()) {
        // A lone carriage return ends a line too (files saved by old Mac editors, or a CR LF cut short):
        // otherwise it would stay in the value, and a folder name would end in it.
        const std::size_t br = text.find_first_of("\r\n");
        Line line;
        if (br == std::string_view::npos) {
            line.text = std::string(text);
            text = {};
        } else {
            // A CR as the last byte of the text counts as a lone CR.
            const bool crlf = text[br] == '\r' && br + 1 < text.size() && text[br + 1] == '\n';
            line.text = std::string(text.substr(0, br));
            line.eol = crlf ? "\r\n" : std::string(1, text[br]);
            text.remove_prefix(br + line.eol.size());
            if (!styleFound) {
                ini.m_newline = line.eol;
                styleFound = true;
            }
        }
        ini.m_lines.push_back(std::move(line));
    }
    return ini;
}

IniFile::LoadResult IniFile::load(const QString& path) {
    *this = IniFile();
    QFile file(path);
    if (!file.exists()) return LoadResult::Missing;
    // A directory opens on some systems but is never a settings file.
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) return LoadResult::Unreadable;
    const QByteArray bytes = file.readAll();
    // A read error after a successful open also counts as unreadable.
    if (file.error() != QFileDevice::NoError) return LoadResult::Unreadable;
    *this = fromText(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    return LoadResult::Read;
}

// Returns false on open failure, short write or failed commit. In each of these cases the existing
// file is left as it was.
bool IniFile::save(const QString& path) const {
    QSaveFile file(path);
    // Unbuffered, so a short write (a full disk, a size limit) shows in write()'s count: Qt 6.4's buffered
    // QSaveFile commits a file cut short when its flush writes only part of the data.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    const std::string bytes = text();
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::string IniFile::text() const {
    std::string out;
    for (const Line& line : m_lines) {
        out += line.text;
        out += line.eol;
    }
    return out;
}

// The first matching header wins; later duplicates are never read or written.
std::optional<std::size_t> IniFile::findSection(std::string_view section) const {
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const LineInfo info = classify(m_lines[i].text);
        if (info.kind == LineInfo::Section && equalsNoCaseAscii(info.name, section)) return i;
    }
    return std::nullopt;
}

// A section ends at the next header line or at the end of the file.
std::size_t IniFile::sectionEnd(std::size_t header) const {
    for (std::size_t i = header + 1; i < m_lines.size(); ++i) {
        if (classify(m_lines[i].text).kind == LineInfo::Section) return i;
    }
    return m_lines.size();
}

// Only the section's first matching key counts.
std::optional<std::size_t> IniFile::findKey(std::size_t header, std::string_view key) const {
    const std::size_t end = sectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const LineInfo info = classify(m_lines[i].text);
        if (info.kind == LineInfo::Key && equalsNoCaseAscii(info.name, key)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    const auto header = findSection(section);
    if (!header) return std::nullopt;
    const auto index = findKey(*header, key);
    if (!index) return std::nullopt;
    const std::string& text = m_lines[*index].text;
    // The value is decoded from the text after '='.
    return decodeValue(std::string_view(text).substr(classify(text).valueStart));
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    auto v = value(section, key);
    return v ? std::move(*v) : std::string(defaultValue);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int defaultValue) const {
    const auto v = value(section, key);
    if (!v) return defaultValue;
    // Text that is not a valid integer gives the default, just as a missing key does.
    return parseInteger(*v).value_or(defaultValue);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const {
    const auto v = value(section, key);
    if (!v) return defaultValue;
    const auto number = parseInteger(*v);
    // Any non-zero integer reads as true. Words such as "true" are not integers, so they give the
    // default.
    return number ? *number != 0 : defaultValue;
}

// Accepts an optional sign, then an optional "0x" or "$" for hex, then digits with no blanks. "-"
// or "0x" alone fails.
std::optional<int> IniFile::parseInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;

    // The negative limit is one larger, so "-0x80000000" gives INT_MIN while "2147483648" fails.
    // Checking after every digit keeps magnitude far inside int64.
    const std::int64_t limit = negative ? -std::int64_t(std::numeric_limits<int>::min())
                                        : std::int64_t(std::numeric_limits<int>::max());
    std::int64_t magnitude = 0;
    for (const char c : text) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        magnitude = magnitude * base + digit;
        if (magnitude > limit) return std::nullopt;
    }
    return int(negative ? -magnitude : magnitude);
}

void IniFile::insertLine(std::size_t at, std::string text) {
    // The line before the new one may be a last line without a line break.
    if (at > 0 && m_lines[at - 1].eol.empty()) m_lines[at - 1].eol = m_newline;
    m_lines.insert(m_lines.begin() + std::ptrdiff_t(at), Line{std::move(text), m_newline});
}

bool IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    // A name or value that could not be read back is rejected, and the file is left unchanged.
    if (!isStorableSection(section) || !isStorableKey(key) || hasLineBreak(value)) return false;
    const std::string encoded = encodeValue(value);

    const auto header = findSection(section);
    if (!header) {
        // A missing section is appended at the end of the file, together with the key.
        insertLine(m_lines.size(), '[' + std::string(section) + ']');
        insertLine(m_lines.size(), std::string(key) + '=' + encoded);
        return true;
    }

    if (const auto index = findKey(*header, key)) {
        // Keep the file's spelling of the key and its spacing around '='.
        std::string& text = m_lines[*index].text;
        // The value is replaced from after '=' and its following blanks. For example, "Size = 10"
        // set to 20 becomes "Size = 20".
        std::size_t start = classify(text).valueStart;
        while (start < text.size() && isBlank(text[start])) ++start;
        text = text.substr(0, start) + encoded;
        return true;
    }

    // After the section's last line that is not blank, so blank lines that set off the next section stay
    // there.
    const std::size_t end = sectionEnd(*header);
    // Starting just after the header places the key right below it when the section has only blank
    // lines. For a header, "a=1", a blank line and the next header, the key goes after "a=1".
    std::size_t at = *header + 1;
    for (std::size_t i = *header + 1; i < end; ++i) {
        if (!trimBlanks(m_lines[i].text).empty()) at = i + 1;
    }
    insertLine(at, std::string(key) + '=' + encoded);
    return true;
}

bool IniFile::writeInteger(std::string_view section, std::string_view key, int value) {
    // Stored as decimal, which parseInteger reads back.
    return writeString(section, key, std::to_string(value));
}

bool IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
    // Stored as "1" or "0", which readBool reads back as true or false.
    return writeString(section, key, value ? "1" : "0");
}

}  // namespace quillon
