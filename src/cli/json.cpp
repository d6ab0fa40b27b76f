/*
 * Turns stored bytes into a JSON string literal. Bytes below 0x80 are escaped by JSON's rules, and
 * each multi-byte sequence is copied unchanged once Utf8CodePage has measured its length. The
 * reserve covers the quotes and plain text, and escapes grow the string beyond it.
 */
#include "cli/json.h"

#include <cstdio>

#include "core/text/codepage.h"

namespace quillon::cli {

std::string jsonString(std::string_view bytes) {
    static const Utf8CodePage utf8(QLocale::c());
    std::string out;
    out.reserve(bytes.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80) {
            const std::size_t len = utf8.charLength(bytes, i);
            if (len == 1) {
                out += "\\ufffd";
            } else {
                out.append(bytes.substr(i, len));
            }
            i += len;
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += char(c);
                }
        }
        ++i;
    }
    out += '"';
    return out;
}

}  // namespace quillon::cli
