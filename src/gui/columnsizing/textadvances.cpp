/*
 * Caches the advance of each unit from the measure function. ASCII goes in a 128-entry array;
 * every other unit goes in a 65536-entry vector made on first use. Printable ASCII is also kept as
 * doubles and, when every advance is a whole tick, as 64ths of a pixel. A byte text tries the
 * printable fast path and falls back to decoding through the code page.
 */
#include "gui/columnsizing/textadvances.h"

#include <QChar>
#include <cmath>
#include <utility>

#include "core/text/codepage.h"

namespace quillon {

TextAdvances::TextAdvances(Measure measure) : m_measure(std::move(measure)) {
    m_ascii.fill(-1.0f);
}

double TextAdvances::measureAscii(char16_t u) {
    m_ascii[u] = m_measure(u);
    return m_ascii[u];
}

void TextAdvances::measurePrintable() {
    m_printableInTicks = true;
    for (char16_t u = 0x20; u <= 0x7E; ++u) {
        m_printable[u] = unit(u);
        // An advance of 7.25 pixels is 464 whole ticks; one of 7.3 gives 467.2 and turns the tick
        // path off.
        const double ticks = m_printable[u] * kTicksPerPixel;
        // Up to a million pixels: no text's ticks come near the range of the sum.
        if (ticks >= 0 && ticks <= 64e6 && ticks == std::floor(ticks))
            m_printableTicks[u] = std::int32_t(ticks);
        else
            m_printableInTicks = false;
    }
    m_printableMeasured = true;
}

double TextAdvances::other(char16_t u) {
    // Never cached, so a lone surrogate makes any sum kUnknown.
    if (QChar::isSurrogate(u)) return kUnknown;
    if (m_others.empty()) m_others.assign(0x10000, -1.0f);
    float& advance = m_others[u];
    if (advance < 0) advance = m_measure(u);
    return advance;
}

double TextAdvances::sum(QStringView text) {
    double total = 0;
    for (const QChar ch : text) total += unit(ch.unicode());
    return total;
}

double TextAdvances::sum(std::string_view bytes, const CodePage& codePage) {
    double total = 0;
    if (sumPrintableAscii(bytes, total)) return total;
    return sum(codePage.toUnicode(bytes));
}

}  // namespace quillon
