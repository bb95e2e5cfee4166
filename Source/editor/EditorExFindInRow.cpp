#include "editor/EditorEx.h"
#include "editor/EditorExSearch.h"

// Runs for every painted row while the find-hit marks show, and for every single-line find.
int TEditorEx::FindInRow(int row) {
  FHits.clear();
  if (!FOnigLoaded || FFindText.isEmpty() || IsMultiLineFind()) return 0;
  const TOnigRegex &pattern = EditorSearch::CachedFindPattern(FFindText, FExSearchOptions, false);
  FHits = EditorSearch::FindHitsInLine(pattern, GetLogicalLine(row), EditorSearch::Has(FExSearchOptions, soWholeWord),
                                       [this](const QString &text, int index) { return CharClass(text, index); });
  return int(FHits.size());
}
