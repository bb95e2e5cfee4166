/*
 * Holds a colouring scheme and scans one line of text into tokens. TFountain keeps the reserved
 * words, the bracket pairs and the colours, and folds the Changed signal of every colour, and of
 * every list edit, into its own Changed, which it holds back while FUpdateDepth is above zero.
 * TFountainParser reads those lists: NewLine comes first, with the state the previous line ended
 * in, and then NextToken is called until it returns tkEof. A bracket still open at the line's end
 * stays in FBracketState, so the next line can start inside it.
 */
#include "platform/editorpack/Fountain.h"

#include <algorithm>

void TFountainColor::SetBkColor(const QColor &c) {
  if (c == FBkColor) return;
  FBkColor = c;
  emit Changed();
}

void TFountainColor::SetColor(const QColor &c) {
  if (c == FColor) return;
  FColor = c;
  emit Changed();
}

void TFountainColor::SetStyle(int style) {
  if (style == FStyle) return;
  FStyle = style;
  emit Changed();
}

// Copies all three values but emits once, and only if any of them differed; three setter calls
// could emit three times.
void TFountainColor::Assign(const TFountainColor &other) {
  if (&other == this) return;
  const bool same = FBkColor == other.FBkColor && FColor == other.FColor && FStyle == other.FStyle;
  FBkColor = other.FBkColor;
  FColor = other.FColor;
  FStyle = other.FStyle;
  if (!same) emit Changed();
}

// FReserve is made through CreateFountainColor, so it is parented to this and its changes reach
// NotifyChanged.
TFountain::TFountain(QObject *parent) : QObject(parent) { FReserve = CreateFountainColor(); }

TFountain::~TFountain() = default;

void TFountain::Initialize() {
  BeginUpdate();
  InitFileExtList(FFileExtList);
  CreateFountainColors();
  InitBracketItems();
  QStringList words;
  InitReserveWordList(words);
  SetReserveWordList(words);
  // Clearing the pending flag and lowering FUpdateDepth directly, not through EndUpdate, ends the
  // set-up batch without emitting Changed for it.
  FChangePending = false;
  --FUpdateDepth;
}

TFountainColor *TFountain::CreateFountainColor() {
  auto *c = new TFountainColor(this);
  connect(c, &TFountainColor::Changed, this, &TFountain::NotifyChanged);
  return c;
}

void TFountain::NotifyChanged() {
  // Inside an update batch, a change is only recorded; EndUpdate emits it once.
  if (FUpdateDepth > 0) {
    FChangePending = true;
    return;
  }
  emit Changed();
}

void TFountain::EndUpdate() {
  // At depth 0 nothing happens, so an extra EndUpdate cannot make the depth negative; only the
  // outermost EndUpdate emits, and only if something changed.
  if (FUpdateDepth > 0 && --FUpdateDepth == 0 && FChangePending) {
    FChangePending = false;
    emit Changed();
  }
}

void TFountain::SetReserveWordList(const QStringList &words) {
  QStringList sorted = words;
  // Words are sorted and made unique without regard to case, so of "Begin" and "BEGIN" only one is
  // kept.
  std::sort(sorted.begin(), sorted.end(),
            [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  sorted.erase(std::unique(sorted.begin(), sorted.end(),
                           [](const QString &a, const QString &b) {
                             return a.compare(b, Qt::CaseInsensitive) == 0;
                           }),
               sorted.end());
  FReserveWords = sorted;
  FReserveAscii.clear();
  FReserveOther.clear();
  for (const QString &w : sorted) {
    // The upper-cased ASCII words go to a byte-wise sorted vector for binary search; the others go
    // to a list that is searched in turn.
    const QString up = w.toUpper();
    bool ascii = std::all_of(up.begin(), up.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
      FReserveAscii.push_back(up.toStdString());
    else
      FReserveOther.append(up);
  }
  // The vector is sorted again because the case-insensitive order differs from the byte order of
  // the upper-cased strings that lower_bound relies on; '_' (0x5F), for instance, sorts after 'Z'
  // as bytes.
  std::sort(FReserveAscii.begin(), FReserveAscii.end());
  NotifyChanged();
}

bool TFountain::IsReserveWord(QStringView word) const {
  // Identifiers are looked up by the million while a large script is coloured: compare
  // without allocating.
  char buf[64];
  const qsizetype n = word.size();
  bool ascii = n < qsizetype(sizeof buf);
  // The word is upper-cased into buf as it is checked: "select" becomes "SELECT". A word of 64
  // characters or more, or any non-ASCII character, leaves the fast path.
  for (qsizetype i = 0; ascii && i < n; ++i) {
    const char16_t c = word[i].unicode();
    if (c >= 0x80) ascii = false;
    else buf[i] = (c >= 'a' && c <= 'z') ? char(c - 32) : char(c);
  }
  if (ascii) {
    const std::string_view key(buf, size_t(n));
    auto it = std::lower_bound(FReserveAscii.begin(), FReserveAscii.end(), key,
                               [](const std::string &a, std::string_view b) { return a < b; });
    // lower_bound gives only a position, so the key must also equal the word found there.
    return it != FReserveAscii.end() && *it == key;
  }
  // Only this path allocates, and it is skipped when there is no non-ASCII reserved word.
  return !FReserveOther.isEmpty() && FReserveOther.contains(word.toString().toUpper());
}

void TFountain::ClearBrackets() {
  // The bracket colours are owned here; deleting them also removes them from this object's
  // children.
  for (auto &b : FBrackets) delete b.ItemColor;
  FBrackets.clear();
  NotifyChanged();
}

void TFountain::AddBracket(const QString &left, const QString &right, const TFountainColor &color) {
  TFountainBracketItem item;
  item.LeftBracket = left;
  item.RightBracket = right;
  // Each bracket gets its own colour, copied from the one given, so later changes to the argument
  // do not reach it, while changes to the copy reach NotifyChanged.
  item.ItemColor = CreateFountainColor();
  item.ItemColor->Assign(color);
  FBrackets.append(item);
  NotifyChanged();
}

std::unique_ptr<TFountainParser> TFountain::GetParser() const {
  return std::make_unique<TFountainParser>(this);
}

std::unique_ptr<TFountainParser> TFountain::CreateParser() const { return GetParser(); }

// ---------------------------------------------------------------------------------------

TFountainParser::TFountainParser(const TFountain *fountain) : FFountain(fountain) {}

// The table covers ASCII: digits start numbers, letters and '_' start identifiers, a tab starts a
// tab run, and every other code starts a one-character symbol.
void TFountainParser::InitMethodTable() {
  for (int c = 0; c < 128; ++c) FMethodTable[c] = &TFountainParser::SymbolProc;
  for (int c = '0'; c <= '9'; ++c) FMethodTable[c] = &TFountainParser::NumberProc;
  for (int c = 'A'; c <= 'Z'; ++c) FMethodTable[c] = &TFountainParser::IdentProc;
  for (int c = 'a'; c <= 'z'; ++c) FMethodTable[c] = &TFountainParser::IdentProc;
  FMethodTable[int('_')] = &TFountainParser::IdentProc;
  FMethodTable[int('\t')] = &TFountainParser::TabProc;
}

// Any non-ASCII character starts a wide run.
TFountainParser::TProc TFountainParser::NonAsciiProc(QChar) { return &TFountainParser::WideProc; }

void TFountainParser::NewLine(QStringView text, int startState) {
  if (!FTableReady) {
    InitMethodTable();
    FTableReady = true;
  }
  FText = text;
  FPos = 0;
  FTokenStart = 0;
  FToken = tkEof;
  // The start state keeps the open bracket in its low 8 bits (0 for none, otherwise index + 1) and
  // more state in bits 8 to 14. For example, 0x0203 gives bracket index 2 and extra state 2; a
  // bracket number past the list's end becomes 0.
  FBracketState = startState & 0xFF;
  if (FBracketState > FFountain->Brackets().size()) FBracketState = 0;
  FExtraState = (startState >> 8) & 0x7F;
}

void TFountainParser::ScanBracketBody(int index) {
  const QString &right = FFountain->Brackets()[index].RightBracket;
  // An empty right bracket never closes, so its body runs to the end of every following line.
  const qsizetype hit = right.isEmpty() ? -1 : FText.indexOf(right, FPos);
  if (hit < 0) {
    // When the right bracket is not found, the rest of the line belongs to the bracket, and index
    // + 1 keeps it open for the next line.
    FPos = int(FText.size());
    FBracketState = index + 1;
  } else {
    FPos = int(hit + right.size());
    FBracketState = 0;
  }
}

TTokenKind TFountainParser::NextToken() {
  FTokenCarried = false;
  FTokenBracket = -1;
  FTokenStart = FPos;
  if (FPos >= FText.size()) return FToken = tkEof;
  // A line that starts inside a bracket first gives the rest of that bracket as one carried token.
  if (FBracketState > 0) {
    const int index = FBracketState - 1;
    FTokenCarried = true;
    FTokenBracket = index;
    ScanBracketBody(index);
    return FToken = tkBracket;
  }
  if (ScanCarried()) return FToken;
  const auto &brackets = FFountain->Brackets();
  for (int i = 0; i < brackets.size(); ++i) {
    const QString &left = brackets[i].LeftBracket;
    // Left brackets are tried in list order, so when one is a prefix of another, the one listed
    // first wins.
    if (!left.isEmpty() && FText.mid(FPos).startsWith(left)) {
      FTokenBracket = i;
      FPos += int(left.size());
      ScanBracketBody(i);
      return FToken = tkBracket;
    }
  }
  const QChar c = FText[FPos];
  const TProc proc = c.unicode() < 128 ? FMethodTable[c.unicode()] : NonAsciiProc(c);
  (this->*proc)();
  // Every call takes at least one character, so a caller that loops until tkEof always ends.
  if (FPos == FTokenStart) ++FPos;  // a procedure always takes something
  return FToken;
}

void TFountainParser::SymbolProc() {
  ++FPos;
  FToken = tkSymbol;
}

void TFountainParser::TabProc() {
  while (FPos < FText.size() && FText[FPos] == u'\t') ++FPos;
  FToken = tkTab;
}

void TFountainParser::IdentProc() {
  while (FPos < FText.size()) {
    const char16_t c = FText[FPos].unicode();
    // Only ASCII letters, digits and '_' continue an identifier; "abc1_x" is one tkAnk token.
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      break;
    ++FPos;
  }
  FToken = tkAnk;
}

void TFountainParser::WideProc() {
  while (FPos < FText.size() && FText[FPos].unicode() >= 0x80) ++FPos;
  FToken = tkWide;
}

void TFountainParser::NumberProc() {
  // QChar::isDigit also accepts digits of other scripts, so the code is also limited to below
  // 0x80.
  auto isDigit = [this](int i) { return i < FText.size() && FText[i].isDigit() && FText[i].unicode() < 0x80; };
  while (isDigit(FPos)) ++FPos;
  FToken = tkInt;
  auto exponentEnd = [&](int i) {  // end of "E[+-]digits" at i, or -1
    if (i >= FText.size() || (FText[i] != u'E' && FText[i] != u'e')) return -1;
    ++i;
    if (i < FText.size() && (FText[i] == u'+' || FText[i] == u'-')) ++i;
    if (!isDigit(i)) return -1;
    while (isDigit(i)) ++i;
    return i;
  };
  // Examples: "1.5e3" and "1.e5" are tkFloat; in "1." only "1" is taken, as tkInt, and the dot is
  // left for SymbolProc; "1e" is tkInt "1".
  if (FPos < FText.size() && FText[FPos] == u'.') {
    if (isDigit(FPos + 1)) {
      FPos += 1;
      while (isDigit(FPos)) ++FPos;
      FToken = tkFloat;
      const int e = exponentEnd(FPos);
      if (e > 0) FPos = e;
    } else {
      const int e = exponentEnd(FPos + 1);
      if (e > 0) {
        FPos = e;
        FToken = tkFloat;
      }
    }
    return;
  }
  // An exponent without a dot also makes a float: "12e+3" is tkFloat, while "12e+" stays tkInt
  // "12".
  const int e = exponentEnd(FPos);
  if (e > 0) {
    FPos = e;
    FToken = tkFloat;
  }
}

TFountainColor *TFountainParser::TokenToFountainColor() {
  // Only a bracket token has a colour here; every other token gives nullptr.
  if (FToken == tkBracket && FTokenBracket >= 0 && FTokenBracket < FFountain->Brackets().size())
    return FFountain->Brackets()[FTokenBracket].ItemColor;
  return nullptr;
}
