/*
 * Finds text without an editor. It compiles the find text and options into a pattern, which
 * CachedFindPattern keeps per thread, and FindHitsInLine runs that pattern over one logical line
 * to collect 1-based hits with their groups. EscapedLineFeedsAsCrLf, ExpandEscapes and
 * ExpandGroupRefs rewrite the find and replace texts, and IsWholeWord filters the hits.
 */
#include "editor/EditorExSearch.h"

namespace EditorSearch {

bool IsMultiLineFind(const QString &findText, TExSearchOptions options) {
  return Has(options, soRegexp) && findText.contains(QLatin1String("\\r\\n"));
}

std::unique_ptr<TOnigRegex> CompileFindPattern(const TOnigLibrary &library, const QString &findText,
                                               TExSearchOptions options, bool multiLine) {
  const QString pattern = Has(options, soEscSeq) ? ExpandEscapes(findText) : findText;
  unsigned onigOptions = kOnigOptionFindNotEmpty;
  if (!Has(options, soMatchCase)) onigOptions |= kOnigOptionIgnoreCase;
  const TOnigSyntax syntax = (multiLine || Has(options, soRegexp)) ? TOnigSyntax::Ruby : TOnigSyntax::AsIs;
  return std::make_unique<TOnigRegex>(library, pattern, onigOptions, syntax);
}

const TOnigRegex &CachedFindPattern(const QString &findText, TExSearchOptions options, bool multiLine) {
  struct TCache {
    QString FindText;
    TExSearchOptions Options = 0;
    bool MultiLine = false;
    std::unique_ptr<TOnigRegex> Pattern;
  };
  // Per thread: a compiled pattern's search state is not shared between threads.
  thread_local TCache cache;
  // The pattern is compiled again when any of the three inputs differs, or when nothing has been
  // compiled yet on this thread.
  if (!cache.Pattern || cache.FindText != findText || cache.Options != options ||
      cache.MultiLine != multiLine) {
    cache.Pattern = CompileFindPattern(OnigLibrary(), findText, options, multiLine);
    cache.FindText = findText;
    cache.Options = options;
    cache.MultiLine = multiLine;
  }
  // The reference points into this thread's cache, so a later call with other inputs destroys the
  // pattern it refers to; callers must not hold it across such a call.
  return *cache.Pattern;
}

QList<TFindHit> FindHitsInLine(const TOnigRegex &pattern, const QString &line, bool wholeWord,
                               const TCharClassFunc &charClass) {
  QList<TFindHit> hits;
  TOnigMatch match;
  int from = 0;
  // Allowing from == size lets a search start at the very end of the line.
  while (from <= line.size() && pattern.Search(line, from, int(line.size()), &match)) {
    const int begin = match.Begin();
    const int end = match.End();
    if (!wholeWord || IsWholeWord(line, begin + 1, end - begin, charClass)) {
      TFindHit hit;
      // The library's offsets are 0-based. For "abcabc" and the pattern "bc", the first match is
      // 1..3, giving Start 2 and Length 2; the next search starts at 3 and gives Start 5.
      hit.Start = begin + 1;
      hit.Length = end - begin;
      for (const TOnigMatch::TRange &g : std::as_const(match.Groups))
        hit.Groups.append(g.Begin >= 0 ? line.mid(g.Begin, g.Length()) : QString());
      hits.append(hit);
    }
    // Matches are never empty, so this always moves on; the guard keeps it so.
    from = std::max(end, from + 1);
  }
  return hits;
}

QString EscapedLineFeedsAsCrLf(const QString &text) {
  QString out;
  out.reserve(text.size() + 8);
  for (int i = 0; i < text.size(); ++i) {
    // A backslash consumes the character after it. So "\\n" (backslash, backslash, n) copies the
    // escaped backslash and leaves the "n" plain, while a lone backslash at the end is copied as
    // it is.
    if (text[i] != u'\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const QChar next = text[++i];
    if (next == u'n') out += QLatin1String("\\r\\n");
    else { out += u'\\'; out += next; }
  }
  return out;
}

QString ExpandEscapes(const QString &text) {
  QString out;
  out.reserve(text.size());
  bool pendingBackslash = false;
  for (const QChar c : text) {
    if (!pendingBackslash) {
      if (c == u'\\') pendingBackslash = true;
      else out += c;
      continue;
    }
    pendingBackslash = false;
    switch (c.unicode()) {
      case u't': out += u'\t'; break;
      case u'r': out += u'\r'; break;
      case u'n': out += u'\n'; break;
      case u'\\': out += u'\\'; break;
      default: out += u'\\'; out += c; break;
    }
  }
  // A backslash at the very end has nothing to escape and is kept.
  if (pendingBackslash) out += u'\\';
  return out;
}

QString ExpandGroupRefs(const QString &text, const QStringList &groups) {
  QString out;
  out.reserve(text.size());
  const int size = int(text.size());
  for (int i = 0; i < size; ++i) {
    if (text[i] != u'\\') {
      out += text[i];
      continue;
    }
    int number = -1;
    int next = i + 1;
    // A leading 0 is the whole match, never the start of a longer number.
    for (int j = i + 1; j < size && number != 0 && text[j].unicode() >= u'0' && text[j].unicode() <= u'9'; ++j) {
      const int candidate = (number < 0 ? 0 : number * 10) + text[j].digitValue();
      if (candidate >= groups.size()) break;
      number = candidate;
      next = j + 1;
    }
    // No digit named an existing group, for example with no groups at all, so the backslash is
    // copied.
    if (number < 0) {
      out += text[i];
      continue;
    }
    out += groups.at(number);
    // The loop's increment then steps to the first character after the digits that were used.
    i = next - 1;
  }
  return out;
}

bool IsWholeWord(const QString &lineText, int start, int length, const TCharClassFunc &charClass) {
  const int last = start + length - 1;
  // charClass is asked about indices start - 1 and last + 1, which can be 0 or one past the end of
  // the line, so it must accept those.
  return charClass(lineText, start) != charClass(lineText, start - 1) &&
         charClass(lineText, last) != charClass(lineText, last + 1);
}

}  // namespace EditorSearch
