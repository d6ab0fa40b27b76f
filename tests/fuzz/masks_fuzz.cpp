// Masks come from the user: any mask either compiles or fails at the position a small reference compiler
// finds, and a compiled mask answers every name as a reference matcher does that tries every choice of skips.
//
// Input: a byte choosing the code page (UTF-8, Windows-1252, or UTF-8 as a code page the matcher cannot tell
// by its type), then the mask and the names, each ended by a zero byte. Masks and names are kept short: the
// reference's search is memoised, but stays cubic.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/search/masks.h"
#include "core/text/codepage.h"

using namespace quillon;

namespace {

// Masks and names are cut to this many bytes, because the reference's memoised search grows
// cubically with their length.
constexpr std::size_t kMaxText = 96;

// UTF-8 through the general code-page calls only.
class OpaqueUtf8 final : public CodePage {
public:
    // Forwards every call to a UTF-8 code page, but as a type of its own, so the compiler under
    // test must take the general code-page path for UTF-8 text.
    OpaqueUtf8() : CodePage(QLocale::c()) {}
    std::string_view name() const override { return "opaque UTF-8"; }
    std::size_t charLength(std::string_view s, std::size_t pos) const override {
        return m_utf8.charLength(s, pos);
    }
    std::string upper(std::string_view s) const override { return m_utf8.upper(s); }
    QString toUnicode(std::string_view s) const override { return m_utf8.toUnicode(s); }
    std::string fromUnicode(const QString& s) const override { return m_utf8.fromUnicode(s); }

private:
    Utf8CodePage m_utf8{QLocale::c()};
};

// ---- The reference: compiled straight from the rules of the mask language.

struct RefElement {
    // Literal compares whole characters, AnyChar takes any one character, Set tests a one-byte
    // code against codes (the result flipped when negate is set), and End matches only at the end
    // of the name; skip marks an element that came after a '*'.
    enum Kind { Literal, AnyChar, Set, End } kind = End;
    bool skip = false;
    std::string bytes;  // a literal character, upper-cased when it is one byte
    // Upper-cased single-byte codes, with any ranges expanded to every code between their two
    // ends.
    std::set<unsigned> codes;
    bool negate = false;
};

struct RefMask {
    std::vector<RefElement> elements;
    // The 1-based position of the first error; empty when the mask compiled.
    std::optional<std::size_t> error;
};

char upper(char c) {
    return CodePage::upperAscii(c);
}

// Walks the mask one character at a time using the code page's lengths. A run of '*' sets one
// pending skip, and a '?' seen while a skip is pending adds nothing and leaves the skip pending,
// so "*?x" compiles like "*x".
RefMask refCompile(std::string_view m, const CodePage& cp) {
    RefMask r;
    bool skip = false;
    int skips = 0;
    const auto add = [&](RefElement e, std::size_t position) {
        e.skip = skip;
        skip = false;
        // A 31st skip element is an error at the position of the character that would have added
        // it.
        if (e.skip && ++skips > 30) {
            r.error = position;
            return false;
        }
        r.elements.push_back(std::move(e));
        return true;
    };
    std::size_t i = 0;
    while (i < m.size()) {
        const std::size_t len = cp.charLength(m, i);
        RefElement e;
        // A multibyte character is kept as a literal byte for byte, with no case folding.
        if (len > 1) {
            e.kind = RefElement::Literal;
            e.bytes = std::string(m.substr(i, len));
            if (!add(e, i + 1)) return r;
            i += len;
        } else if (m[i] == '*') {
            skip = true;
            ++i;
        } else if (m[i] == '?') {
            e.kind = RefElement::AnyChar;
            if (!skip && !add(e, i + 1)) return r;
            ++i;
        } else if (m[i] == '[') {
            e.kind = RefElement::Set;
            std::size_t j = i + 1;
            if (j < m.size() && m[j] == '!') {
                e.negate = true;
                ++j;
            }
            int last = -1;
            for (;;) {
                // An unclosed set fails one past the end of the mask, so "[ab" fails at 4.
                if (j >= m.size()) {
                    r.error = m.size() + 1;
                    return r;
                }
                const std::size_t l = cp.charLength(m, j);
                // Multibyte characters inside a set add no code.
                if (l > 1) {
                    j += l;
                    continue;
                }
                if (m[j] == ']') break;
                if (m[j] == '-') {
                    // A '-' with no single byte before it fails at its own position, so "[-a]"
                    // fails at 2. After a range, last keeps its old value, so in "[a-c-e]" the
                    // second '-' adds codes from 'A' to 'E'.
                    if (last < 0) {
                        r.error = j + 1;
                        return r;
                    }
                    if (j + 1 >= m.size()) {
                        r.error = m.size() + 1;
                        return r;
                    }
                    // The range runs from last up to the next byte, upper-cased. A reversed range
                    // such as "[z-a]" runs from 'Z' (90) down to 'A' (65) and so adds nothing.
                    const unsigned high = static_cast<unsigned char>(upper(m[j + 1]));
                    for (unsigned code = unsigned(last); code <= high; ++code) e.codes.insert(code);
                    j += 1 + cp.charLength(m, j + 1);
                    continue;
                }
                last = static_cast<unsigned char>(upper(m[j]));
                e.codes.insert(unsigned(last));
                ++j;
            }
            // A set left with no codes fails at its ']', so "[]" fails at 2 and "[z-a]" fails at
            // 5.
            if (e.codes.empty()) {
                r.error = j + 1;
                return r;
            }
            if (!add(e, j + 1)) return r;
            i = j + 1;
        } else {
            e.kind = RefElement::Literal;
            e.bytes = std::string(1, upper(m[i]));
            if (!add(e, i + 1)) return r;
            ++i;
        }
    }
    // Every mask ends with an End element, and adding it can still fail when a trailing '*' makes
    // the 31st skip.
    add(RefElement{}, m.size() + 1);
    return r;
}

// Every choice of skips, each (element, position) tried once.
class RefMatcher {
public:
    RefMatcher(const RefMask& mask, std::string_view name, const CodePage& cp)
        : m_mask(mask), m_name(name), m_cp(cp), m_memo(mask.elements.size() * (name.size() + 1), 0) {}

    bool match(std::size_t k, std::size_t pos) {
        // One cell for each (element, position) pair: 0 not yet computed, 1 matches, -1 does not.
        std::int8_t& memo = m_memo[k * (m_name.size() + 1) + pos];
        if (memo == 0) memo = compute(k, pos) ? 1 : -1;
        return memo > 0;
    }

private:
    bool compute(std::size_t k, std::size_t pos) {
        if (!m_mask.elements[k].skip) return here(k, pos);
        // A skip element tries each character boundary from pos up to and including the end of the
        // name, so it can match an empty stretch.
        for (std::size_t start = pos;; start += m_cp.charLength(m_name, start)) {
            if (here(k, start)) return true;
            if (start >= m_name.size()) return false;
        }
    }

    bool here(std::size_t k, std::size_t pos) {
        const RefElement& e = m_mask.elements[k];
        if (e.kind == RefElement::End) return pos == m_name.size();
        if (pos >= m_name.size()) return false;
        const std::size_t len = m_cp.charLength(m_name, pos);
        std::string ch(m_name.substr(pos, len));
        // Single-byte characters are upper-cased so that they compare with literals and set codes;
        // multibyte characters compare as they are.
        if (len == 1) ch[0] = upper(ch[0]);
        bool ok = false;
        if (e.kind == RefElement::Literal) ok = ch == e.bytes;
        if (e.kind == RefElement::AnyChar) ok = true;
        if (e.kind == RefElement::Set)
            ok = (len == 1 && e.codes.count(static_cast<unsigned char>(ch[0])) > 0) != e.negate;
        return ok && match(k + 1, pos + len);
    }

    const RefMask& m_mask;
    std::string_view m_name;
    const CodePage& m_cp;
    std::vector<std::int8_t> m_memo;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const Utf8CodePage utf8(QLocale::c());
    static const Windows1252CodePage western(QLocale::c());
    static const OpaqueUtf8 opaque;
    const CodePage* pages[] = {&utf8, &western, &opaque};
    // The first byte picks the code page: 0 is UTF-8, 1 Windows-1252 and 2 the opaque UTF-8.
    const CodePage& cp = *pages[data[0] % 3];

    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string_view> parts;
    // Takes up to 16 zero-ended parts, each cut to kMaxText bytes, while rest still moves past the
    // whole part. A last part with no zero byte still counts, because min turns npos into
    // kMaxText.
    while (!rest.empty() && parts.size() < 16) {
        const std::size_t end = rest.find('\0');
        parts.push_back(rest.substr(0, std::min(end, kMaxText)));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    if (parts.empty()) return 0;

    const std::string_view mask = parts[0];
    const RefMask ref = refCompile(mask, cp);
    std::optional<TMask> compiled;
    try {
        compiled.emplace(mask, cp);
    } catch (const EMaskException& e) {
        // A rejected mask must fail at the same position as the reference; an empty ref.error
        // never equals a position, so a mask the reference accepts but the compiler rejects aborts
        // here too.
        if (ref.error != e.position()) std::abort();
        return 0;
    }
    if (ref.error) std::abort();
    // The mask itself is a name too.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Each part, the mask included, is matched from the first element at position 0.
        RefMatcher matcher(ref, parts[i], cp);
        if (compiled->matches(parts[i]) != matcher.match(0, 0)) std::abort();
    }
    return 0;
}
