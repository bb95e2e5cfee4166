#include "editor/SQLFountain.h"

#include "Common/SQLReservedWords.h"

namespace {

// Must be the same bit that InString in the header tests with a literal 1.
constexpr int kInString = 1;

// Characters that Windows code page 932 passes through as single unassigned bytes
// (0xA0, 0xFD-0xFF) arrive as these; like those bytes they are symbols, not identifiers.
bool IsUnassignedByte(char16_t c) { return c == 0x00A0 || (c >= 0xF8F0 && c <= 0xF8F3); }

// Digits, "#" and "$" continue an identifier, although only letters and "_" start one, so "t1#x$"
// scans as a single token.
bool ContinuesIdentifier(char16_t c) {
  if (c >= 0x80) return !IsUnassignedByte(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '#' ||
         c == '$';
}

}  // namespace

TSQLFountain::TSQLFountain(QObject *parent) : TFountain(parent) { Initialize(); }

void TSQLFountain::InitFileExtList(QStringList &list) { list << QStringLiteral(".sql") << QStringLiteral(".txt"); }

void TSQLFountain::CreateFountainColors() {
  FAnk = CreateFountainColor();
  FComment = CreateFountainColor();
  FInt = CreateFountainColor();
  FStr = CreateFountainColor();
  FSymbol = CreateFountainColor();
}

void TSQLFountain::InitBracketItems() {
  TFountainColor none;
  AddBracket(QStringLiteral("/*"), QStringLiteral("*/"), none);
}

void TSQLFountain::InitReserveWordList(QStringList &words) { words = DefaultReserveWords(); }

std::unique_ptr<TFountainParser> TSQLFountain::GetParser() const {
  return std::make_unique<TSQLFountainParser>(this);
}

const QStringList &TSQLFountain::DefaultReserveWords() { return SqlReservedWords(); }

// ---------------------------------------------------------------------------------------

void TSQLFountainParser::InitMethodTable() {
  TFountainParser::InitMethodTable();
  // Every ASCII character the base sent to its one-character symbol procedure goes to
  // SQLSymbolProc instead. The assignments that follow then override the entries for letters,
  // underscore, quote and minus.
  for (int c = 0; c < 128; ++c)
    if (FMethodTable[c] == &TSQLFountainParser::SymbolProc) FMethodTable[c] = static_cast<TProc>(&TSQLFountainParser::SQLSymbolProc);
  for (int c = 'A'; c <= 'Z'; ++c) FMethodTable[c] = static_cast<TProc>(&TSQLFountainParser::SQLIdentProc);
  for (int c = 'a'; c <= 'z'; ++c) FMethodTable[c] = static_cast<TProc>(&TSQLFountainParser::SQLIdentProc);
  FMethodTable[int('_')] = static_cast<TProc>(&TSQLFountainParser::SQLIdentProc);
  FMethodTable[int('\'')] = static_cast<TProc>(&TSQLFountainParser::SingleQuotationProc);
  FMethodTable[int('-')] = static_cast<TProc>(&TSQLFountainParser::MinusProc);
}

TFountainParser::TProc TSQLFountainParser::NonAsciiProc(QChar c) {
  if (IsUnassignedByte(c.unicode())) return static_cast<TProc>(&TSQLFountainParser::SQLSymbolProc);
  return static_cast<TProc>(&TSQLFountainParser::SQLIdentProc);
}

bool TSQLFountainParser::ScanCarried() {
  // A line that starts inside a string continues it from its first character on.
  if (!InString()) return false;
  FTokenCarried = true;
  ScanStringBody();
  FToken = tkStr;
  return true;
}

void TSQLFountainParser::ScanStringBody() {
  while (FPos < FText.size()) {
    if (FText[FPos] == u'\'') {
      // In 'it''s' the pair is stepped over and the scan stops after the final quote.
      if (FPos + 1 < FText.size() && FText[FPos + 1] == u'\'') {
        FPos += 2;  // a doubled quote stands for one quote inside the string
        continue;
      }
      ++FPos;
      FExtraState &= ~kInString;
      return;
    }
    ++FPos;
  }
  // Reached only when the line ends before a closing quote, so ScanCarried starts the next line
  // inside the string.
  FExtraState |= kInString;  // the string goes on on the next line
}

void TSQLFountainParser::SingleQuotationProc() {
  ++FPos;
  FExtraState |= kInString;
  ScanStringBody();
  FToken = tkStr;
}

void TSQLFountainParser::SQLIdentProc() {
  ++FPos;
  while (FPos < FText.size() && ContinuesIdentifier(FText[FPos].unicode())) ++FPos;
  FToken = tkAnk;
}

void TSQLFountainParser::SQLSymbolProc() {
  ++FPos;
  FToken = tkSymbol;
}

void TSQLFountainParser::MinusProc() {
  if (FPos + 1 < FText.size() && FText[FPos + 1] == u'-') {
    // A "--" comment takes the rest of the line, while a single "-" is one symbol.
    FPos = int(FText.size());
    FToken = tkComment;
    return;
  }
  ++FPos;
  FToken = tkSymbol;
}

TFountainColor *TSQLFountainParser::TokenToFountainColor() {
  switch (FToken) {
    case tkBracket:
      return TFountainParser::TokenToFountainColor();
    case tkComment:
      return FSQL->Comment();
    case tkStr:
      return FSQL->Str();
    case tkSymbol:
      return FSQL->Symbol();
    case tkInt:
    case tkFloat:
      return FSQL->Int();
    case tkAnk:
    case tkWide:
      // Words take the reserved colour only when the fountain lists them as reserved. Token kinds
      // not named here get no colour.
      return FSQL->IsReserveWord(TokenString()) ? FSQL->Reserve() : FSQL->Ank();
    default:
      return nullptr;
  }
}
