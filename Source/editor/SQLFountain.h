/*
 * Pairs the SQL colour settings with the parser that applies them. The parser reads the colours
 * and reserved words through FSQL, which points to the fountain it was built from. It keeps the
 * open-string state in FExtraState from one line to the next.
 */
#pragma once
// SQL colouring: strings that run over several lines, "--" and "/* */" comments, identifiers
// that take in Japanese characters, and the reserved words.
#include "platform/editorpack/Fountain.h"

class TSQLFountain : public TFountain {
  Q_OBJECT
 public:
  explicit TSQLFountain(QObject *parent = nullptr);

  // A setter copies through Assign into the object already held, so a pointer returned here stays
  // the same afterwards.
  TFountainColor *Ank() const { return FAnk; }
  TFountainColor *Comment() const { return FComment; }
  TFountainColor *Int() const { return FInt; }
  TFountainColor *Str() const { return FStr; }
  TFountainColor *Symbol() const { return FSymbol; }
  void SetAnk(const TFountainColor &c) { FAnk->Assign(c); }
  void SetComment(const TFountainColor &c) { FComment->Assign(c); }
  void SetInt(const TFountainColor &c) { FInt->Assign(c); }
  void SetStr(const TFountainColor &c) { FStr->Assign(c); }
  void SetSymbol(const TFountainColor &c) { FSymbol->Assign(c); }

  // The 420 reserved words, in the order of the sorted list.
  static const QStringList &DefaultReserveWords();

 protected:
  void InitFileExtList(QStringList &list) override;
  void CreateFountainColors() override;
  void InitBracketItems() override;
  void InitReserveWordList(QStringList &words) override;
  std::unique_ptr<TFountainParser> GetParser() const override;

 private:
  // Null until CreateFountainColors has run; the setters dereference them.
  TFountainColor *FAnk = nullptr;
  TFountainColor *FComment = nullptr;
  TFountainColor *FInt = nullptr;
  TFountainColor *FStr = nullptr;
  TFountainColor *FSymbol = nullptr;
};

class TSQLFountainParser : public TFountainParser {
 public:
  explicit TSQLFountainParser(const TSQLFountain *fountain) : TFountainParser(fountain), FSQL(fountain) {}

 protected:
  void InitMethodTable() override;
  TProc NonAsciiProc(QChar c) override;
  bool ScanCarried() override;
  TFountainColor *TokenToFountainColor() override;
  virtual void MinusProc();
  void SQLIdentProc();
  void SQLSymbolProc();
  void SingleQuotationProc();

 private:
  void ScanStringBody();
  // Tests the same bit as kInString in the source file.
  bool InString() const { return (FExtraState & 1) != 0; }
  const TSQLFountain *FSQL;
};
