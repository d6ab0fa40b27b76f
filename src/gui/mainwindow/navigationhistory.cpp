/*
 * Keeps up to eleven visits in slots 1 to 11, with slots 0 and 12 always empty, so every walk
 * stops at an empty slot without a bounds check; m_pos indexes the current visit and is set by
 * record, setPos and dropStale.
 */
#include "gui/mainwindow/navigationhistory.h"

namespace quillon {

void NavigationHistory::record(const QString& name, std::uint64_t node) {
    // When the list is full, slots 2 to 11 move down one and the empty slot 12 lands in 11. The
    // oldest visit goes, and the new one then takes slot 11.
    if (m_slots[kLastSlot]) {
        for (int k = 1; k <= kLastSlot; ++k) m_slots[std::size_t(k)] = m_slots[std::size_t(k) + 1];
    }
    int free = 1;
    while (m_slots[std::size_t(free)]) ++free;
    m_slots[std::size_t(free)] = THistoryEntry{name, node};
    m_pos = free;
}

QStringList NavigationHistory::backNames() const {
    QStringList names;
    for (int k = m_pos - 1; k >= 0 && m_slots[std::size_t(k)]; --k) names << m_slots[std::size_t(k)]->Name;
    return names;
}

QStringList NavigationHistory::forwardNames() const {
    QStringList names;
    for (int k = m_pos + 1; k < kSlots && m_slots[std::size_t(k)]; ++k)
        names << m_slots[std::size_t(k)]->Name;
    return names;
}

int NavigationHistory::count() const {
    int n = 0;
    while (m_slots[std::size_t(n) + 1]) ++n;
    return n;
}

void NavigationHistory::dropStale(const std::function<bool(std::uint64_t node)>& exists) {
    std::array<std::optional<THistoryEntry>, kSlots> kept{};
    int next = 1;
    int pos = 1;
    for (int k = 1; k <= kLastSlot && m_slots[std::size_t(k)]; ++k) {
        const bool live = exists(m_slots[std::size_t(k)]->Node);
        if (live) kept[std::size_t(next++)] = m_slots[std::size_t(k)];
        // Example: A, B, C with B current and B gone gives A, C with pos 1 on A. If nothing up to
        // the current entry survives, pos stays 1.
        if (k <= m_pos && next > 1) pos = next - 1;
    }
    m_slots = kept;
    m_pos = pos;
}

}  // namespace quillon
