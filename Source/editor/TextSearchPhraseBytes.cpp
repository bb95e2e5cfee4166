#include "editor/TextSearchPhraseBytes.h"

#include <QChar>
#include <QList>
#include <QStringView>

#include <algorithm>

#include <cstring>
#include <vector>

namespace {

constexpr unsigned char AsciiLower(unsigned char byte) { return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte; }
constexpr bool IsAsciiLetter(unsigned char byte) { return AsciiLower(byte) >= 'a' && AsciiLower(byte) <= 'z'; }

// For each UTF-16 unit: how many byte strings of an encoding decode to it (2 standing for two or
// more) and the first of them. Learnt from the decoder itself, so it cannot disagree with it.
struct TByteForms {
    std::vector<quint8> Count = std::vector<quint8>(0x10000, 0);
    std::vector<QByteArray> First = std::vector<QByteArray>(0x10000);
};

// Decodes every string of one to three bytes that can make one character, each followed by a
// line feed: neither encoding ever takes a byte below 0x40 into a character, so the text splits
// back into the strings' own decodings. The line feed itself is taken as its own form; NUL is
// left out: the search reads it as a blank.
TByteForms LearnByteForms(TTextEncoding encoding)
{
    std::vector<QByteArray> strings;
    for (int b = 1; b < 0x100; ++b)
        if (b != '\n')
            strings.push_back(QByteArray(1, char(b)));
    for (int lead = 0x80; lead < 0x100; ++lead)
        for (int trail = 0x40; trail < 0x100; ++trail)
            strings.push_back(QByteArray(1, char(lead)) + char(trail));
    if (encoding == teEUC)
        for (int second = 0x80; second < 0x100; ++second)
            for (int third = 0x80; third < 0x100; ++third)
                strings.push_back(QByteArray("\x8F") + char(second) + char(third));
    QByteArray joined;
    for (const QByteArray& bytes : strings)
        joined += bytes + '\n';
    TTextEncoding as = encoding;
    // The views below point into this text: it must outlive them.
    const QString text = DecodeTextBytes(joined, as, false);
    const QList<QStringView> decoded = QStringView(text).split(u'\n');
    TByteForms forms;
    forms.Count[u'\n'] = 1;
    forms.First[u'\n'] = QByteArray(1, '\n');
    // One more piece after the last line feed; any other count means a string swallowed one,
    // and no character is then trusted to have a single form.
    if (decoded.size() != qsizetype(strings.size()) + 1) {
        std::fill(forms.Count.begin(), forms.Count.end(), quint8(2));
        return forms;
    }
    for (size_t i = 0; i < strings.size(); ++i) {
        if (decoded[i].size() != 1)
            continue;
        const char16_t unit = decoded[i].at(0).unicode();
        if (forms.Count[unit]++ == 0)
            forms.First[unit] = strings[i];
        forms.Count[unit] = std::min<quint8>(forms.Count[unit], 2);
    }
    // A damaged byte string of any length decodes to U+FFFD.
    forms.Count[QChar::ReplacementCharacter] = 2;
    return forms;
}

const TByteForms& ByteForms(TTextEncoding encoding)
{
    // Each learnt at its first use: a search meets one of the two far more often than both.
    if (encoding == teEUC) {
        static const TByteForms euc = LearnByteForms(teEUC);
        return euc;
    }
    static const TByteForms shiftJis = LearnByteForms(teShiftJIS);
    return shiftJis;
}

// The byte forms of one unit: none, one, or (as two) more than one.
QList<QByteArray> FormsOf(char16_t unit, TTextEncoding encoding)
{
    if (encoding == teUTF8 || encoding == teUTF8BOM) {
        // Lone surrogates and U+FFFD stand for damaged bytes; a pair's halves have no bytes alone.
        if (QChar::isSurrogate(unit) || unit == QChar::ReplacementCharacter)
            return {QByteArray(), QByteArray()};
        return {QString(QChar(unit)).toUtf8()};
    }
    const TByteForms& forms = ByteForms(encoding);
    if (forms.Count[unit] == 0)
        return {};
    if (forms.Count[unit] > 1)
        return {QByteArray(), QByteArray()};
    return {forms.First[unit]};
}

// The units whose case folding differs from themselves, with their folding.
const std::vector<std::pair<char16_t, char16_t>>& FoldedUnits()
{
    static const std::vector<std::pair<char16_t, char16_t>> units = [] {
        std::vector<std::pair<char16_t, char16_t>> found;
        for (char32_t unit = 0; unit < 0x10000; ++unit) {
            const char32_t folded = QChar::toCaseFolded(unit);
            if (folded != unit && !QChar::isSurrogate(unit))
                found.emplace_back(char16_t(unit), char16_t(folded));
        }
        return found;
    }();
    return units;
}

// The units a case-insensitive comparison takes for `unit`.
QList<char16_t> SameIgnoringCase(char16_t unit)
{
    const char16_t folded = char16_t(QChar::toCaseFolded(char32_t(unit)));
    QList<char16_t> units{unit};
    if (folded != unit)
        units << folded;
    for (const auto& [other, otherFolded] : FoldedUnits())
        if (otherFolded == folded && other != unit)
            units << other;
    return units;
}

// The bytes one character of the phrase has in every text that holds it; empty when it has
// several forms (a lower-case letter stands for both cases when case is ignored).
QByteArray OneForm(char16_t unit, bool ignoreCase, TTextEncoding encoding)
{
    QList<QByteArray> forms;
    for (const char16_t same : ignoreCase ? SameIgnoringCase(unit) : QList<char16_t>{unit})
        for (const QByteArray& form : FormsOf(same, encoding))
            if (!forms.contains(form))
                forms << form;
    if (forms.size() == 1)
        return forms[0];
    if (ignoreCase && forms.size() == 2 && forms[0].size() == 1 && forms[1].size() == 1 &&
        IsAsciiLetter(forms[0][0]) && AsciiLower(forms[0][0]) == AsciiLower(forms[1][0]))
        return QByteArray(1, char(AsciiLower(forms[0][0])));
    return QByteArray();
}

qsizetype MostBytesOfOneUnit(TTextEncoding encoding) { return encoding == teShiftJIS ? 2 : 3; }

} // namespace

bool TPhraseBytes::Searchable(TTextEncoding encoding)
{
    return encoding == teShiftJIS || encoding == teEUC || encoding == teUTF8 || encoding == teUTF8BOM;
}

TPhraseBytes::TPhraseBytes(const QString& phrase, bool ignoreCase, TTextEncoding encoding)
{
    if (!Searchable(encoding))
        return;
    // The longest run of characters that each have one form.
    qsizetype bestStart = 0, bestEnd = 0;
    QByteArray best, run;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= phrase.size(); ++i) {
        const QByteArray form = i < phrase.size() ? OneForm(phrase.at(i).unicode(), ignoreCase, encoding) : QByteArray();
        if (!form.isEmpty()) {
            if (run.isEmpty())
                runStart = i;
            run += form;
            continue;
        }
        if (run.size() > best.size()) {
            best = run;
            bestStart = runStart;
            bestEnd = i;
        }
        run.clear();
    }
    if (best.isEmpty())
        return;
    // Ignoring case, every byte is compared in lower case, a Japanese character's second byte
    // too: a looser test, which the decoding around a hit makes exact.
    m_run = best;
    m_foldAscii = ignoreCase && std::any_of(best.begin(), best.end(), [](char c) { return IsAsciiLetter(c); });
    if (m_foldAscii)
        std::transform(m_run.begin(), m_run.end(), m_run.begin(), [](char c) { return char(AsciiLower(c)); });
    m_bytesBefore = bestStart * MostBytesOfOneUnit(encoding);
    m_bytesAfter = (phrase.size() - bestEnd) * MostBytesOfOneUnit(encoding);
    m_syncBelow = SyncBelow(encoding);
    const qsizetype last = m_run.size() - 1;
    m_skip.fill(static_cast<unsigned char>(std::min<qsizetype>(m_run.size(), 255)));
    for (qsizetype i = 0; i < last; ++i) {
        const auto shift = static_cast<unsigned char>(std::min<qsizetype>(last - i, 255));
        const auto byte = static_cast<unsigned char>(m_run[i]);
        m_skip[byte] = shift;
        if (m_foldAscii && IsAsciiLetter(byte))
            m_skip[byte - ('a' - 'A')] = shift;
    }
}

qsizetype TPhraseBytes::Find(const char* data, qsizetype from, qsizetype to, qsizetype end) const
{
    const qsizetype size = m_run.size();
    to = std::min(to, end - size + 1);
    if (from >= to)
        return -1;
    if (!m_foldAscii) {
        const void* hit = memmem(data + from, size_t(to - 1 + size - from), m_run.constData(), size_t(size));
        return hit ? static_cast<const char*>(hit) - data : -1;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    const auto* run = reinterpret_cast<const unsigned char*>(m_run.constData());
    const qsizetype last = size - 1;
    for (qsizetype at = from; at < to; at += m_skip[bytes[at + last]]) {
        qsizetype i = last;
        while (i >= 0 && AsciiLower(bytes[at + i]) == run[i])
            --i;
        if (i < 0)
            return at;
    }
    return -1;
}
