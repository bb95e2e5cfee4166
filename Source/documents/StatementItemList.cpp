#include "documents/StatementItemList.h"

#include "platform/sqlparser/SqlStatementParser.h"

#include <algorithm>
#include <cstring>

namespace {

// How many characters two texts share walking from a and b in the direction step (1 or -1), at
// most limit; whole blocks are compared at once, a long script being mostly unchanged.
qsizetype CommonLength(const QChar* a, const QChar* b, qsizetype limit, int step)
{
    constexpr qsizetype kBlock = 1024;
    qsizetype length = 0;
    while (limit - length >= kBlock) {
        const QChar* blockA = step > 0 ? a + length : a - length - kBlock + 1;
        const QChar* blockB = step > 0 ? b + length : b - length - kBlock + 1;
        if (std::memcmp(blockA, blockB, kBlock * sizeof(QChar)) != 0)
            break;
        length += kBlock;
    }
    while (length < limit && a[step * length] == b[step * length])
        ++length;
    return length;
}

} // namespace

void TStatementItemList::Split(const QString& text)
{
    // Only the part of the text an edit can have moved is cut again: statements that end before
    // the first changed character stay, and the scan stops at the first ";" past the edit where
    // the earlier split also ended a statement, since from there on both texts and both scans
    // agree. Typing in a long script then costs the statements around the edit, not the script.
    const QStringView before(m_text);
    const QStringView after(text);
    const qsizetype shorter = std::min(before.size(), after.size());
    const qsizetype prefix = CommonLength(before.data(), after.data(), shorter, 1);
    const qsizetype suffix = shorter == 0 ? 0 : CommonLength(before.data() + before.size() - 1, after.data() + after.size() - 1,
                                          shorter - prefix, -1);
    const int shift = int(after.size() - before.size());
    const qsizetype unchangedTailFrom = after.size() - suffix; // first index of the common tail

    std::vector<TSqlStatementSpan> spans;
    size_t kept = 0;
    // The character after a ";" is in the common part too, so no look-ahead crossed the edit.
    while (kept < m_items.size() && m_items[kept].EndPos < prefix)
        spans.push_back({m_items[kept].StartPos, m_items[kept].EndPos}), ++kept;
    const int from = kept ? m_items[kept - 1].EndPos + 1 : 1;
    int start = from;
    size_t resumeAt = m_items.size();
    ForEachStatementEnd(after.mid(from - 1), [&](int relativeEnd) {
        const int end = from - 1 + relativeEnd;
        spans.push_back({start, end});
        start = end + 1;
        if (end - 1 < unchangedTailFrom)
            return true;
        // Past the edit: the earlier split resumes if it also ended a statement here.
        const int oldEnd = end - shift;
        const auto found = std::lower_bound(m_items.begin() + kept, m_items.end(), oldEnd,
                                            [](const TStatementItem& item, int pos) { return item.EndPos < pos; });
        if (found == m_items.end() || found->EndPos != oldEnd)
            return true;
        resumeAt = size_t(found - m_items.begin()) + 1;
        return false;
    });
    if (resumeAt < m_items.size()) {
        for (size_t i = resumeAt; i < m_items.size(); ++i)
            spans.push_back({m_items[i].StartPos + shift, m_items[i].EndPos + shift});
    } else if (start <= int(after.size())) {
        spans.push_back({start, int(after.size())});
    }

    // The list's copy is its own, changed only between the common head and tail: sharing the
    // caller's text would make the caller's next edit copy the whole script, inside a key.
    m_text.replace(prefix, before.size() - prefix - suffix, after.data() + prefix, after.size() - prefix - suffix);
    m_items.clear();
    m_items.reserve(spans.size());
    const QStringView whole(m_text);
    for (const TSqlStatementSpan& span : spans)
        m_items.push_back({span.StartPos, span.EndPos, whole.mid(span.StartPos - 1, span.EndPos - span.StartPos + 1)});
}
