/*
 * Counts display columns of editor text. Each code point takes one column, or two when it falls in
 * the sorted wide ranges; a surrogate pair is read as one code point, and a tab runs to the next
 * multiple of the tab width, counted from column 0. Width, IndexAtColumn and ExpandTabs all walk
 * the text through CodePointAt with the same column step, so they agree on where every character
 * stands.
 */
#include "platform/editorpack/DisplayColumns.h"

#include <algorithm>
#include <iterator>

namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// Sorted and disjoint, so a binary search decides.
constexpr Range kWideRanges[] = {
    {0x00A7, 0x00A8}, {0x00B0, 0x00B1}, {0x00B4, 0x00B4}, {0x00B6, 0x00B6},
    {0x00D7, 0x00D7}, {0x00F7, 0x00F7}, {0x0391, 0x03C9}, {0x0401, 0x0451},
    {0x1100, 0x115F}, {0x2010, 0x2312}, {0x2460, 0x24FF}, {0x2500, 0x257F},
    {0x25A0, 0x26FF}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

int CharWidth(char32_t ch) { return DisplayColumns::IsWide(ch) ? 2 : 1; }

// Reads the code point at i and its UTF-16 length.
char32_t CodePointAt(QStringView text, qsizetype i, int *units) {
  const QChar c = text[i];
  // A lone surrogate, or a high surrogate at the very end, is read as a code point of its own; it
  // is not in any wide range, so it takes one column.
  if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
    *units = 2;
    return QChar::surrogateToUcs4(c, text[i + 1]);
  }
  *units = 1;
  return c.unicode();
}

}  // namespace

namespace DisplayColumns {

bool IsWide(char32_t ch) {
  // Everything below the first range's start is narrow, so the search is skipped for plain ASCII.
  if (ch < 0x00A7) return false;
  // upper_bound gives the first range that starts after ch, so only the range before it can hold
  // ch. Example: 0x3042 lands on {0x3400, …}; stepping back gives {0x3041, 0x33FF}, and 0x3042 <=
  // 0x33FF, so it is wide.
  auto it = std::upper_bound(std::begin(kWideRanges), std::end(kWideRanges), ch,
                             [](char32_t v, const Range &r) { return v < r.first; });
  if (it == std::begin(kWideRanges)) return false;
  --it;
  return ch <= it->last;
}

int Width(QStringView text, int tabWidth, int startColumn) {
  int col = startColumn;
  // A tab width below 1 counts as 1, which keeps the modulo below from dividing by zero.
  const int tw = std::max(1, tabWidth);
  for (qsizetype i = 0; i < text.size();) {
    int units = 1;
    const char32_t ch = CodePointAt(text, i, &units);
    // Tab stops count from column 0, not from startColumn. For example, with tabWidth 4 and
    // startColumn 2, a lone tab adds 2 columns.
    col += ch == U'\t' ? tw - col % tw : CharWidth(ch);
    i += units;
  }
  return col - startColumn;
}

int IndexAtColumn(QStringView text, int column, int tabWidth) {
  int col = 0;
  const int tw = std::max(1, tabWidth);
  for (qsizetype i = 0; i < text.size();) {
    int units = 1;
    const char32_t ch = CodePointAt(text, i, &units);
    const int next = col + (ch == U'\t' ? tw - col % tw : CharWidth(ch));
    // Example: in "a\tb" with tab width 4, the tab covers columns 1 to 3, so columns 1, 2 and 3
    // all give index 1.
    if (column < next) return int(i);
    col = next;
    i += units;
  }
  // A column at or past the row's end maps to text.size().
  return int(text.size());
}

QString ExpandTabs(QStringView text, int tabWidth) {
  // Without a tab the text comes back unchanged, and no walk is needed.
  if (!text.contains(u'\t')) return text.toString();
  QString out;
  out.reserve(text.size() + 8);
  int col = 0;
  const int tw = std::max(1, tabWidth);
  for (qsizetype i = 0; i < text.size();) {
    int units = 1;
    const char32_t ch = CodePointAt(text, i, &units);
    if (ch == U'\t') {
      const int n = tw - col % tw;
      out.append(QString(n, u' '));
      col += n;
    } else {
      // Appending units code units keeps a surrogate pair together.
      out.append(text.mid(i, units));
      col += CharWidth(ch);
    }
    i += units;
  }
  return out;
}

}  // namespace DisplayColumns
