#pragma once
// The colouring-scheme framework of the editor pack: a scheme (TFountain) holds colour
// objects, reserved words and bracket items; its parser (TFountainParser) cuts one logical
// line into tokens, carrying a small start state from the line before.
#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <string>
#include <vector>

class TFountainParser;

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// A colour of the scheme; an invalid QColor means "none": the editor's own colour is used.
class TFountainColor : public QObject {
  Q_OBJECT
 public:
  explicit TFountainColor(QObject *parent = nullptr) : QObject(parent) {}
  QColor BkColor() const { return FBkColor; }
  QColor Color() const { return FColor; }
  int Style() const { return FStyle; }
  void SetBkColor(const QColor &c);
  void SetColor(const QColor &c);
  void SetStyle(int style);
  void Assign(const TFountainColor &other);
  // True when drawing with it changes nothing (no colours, no style).
  bool IsPlain() const { return !FBkColor.isValid() && !FColor.isValid() && FStyle == 0; }

 signals:
  void Changed();

 private:
  QColor FBkColor;
  QColor FColor;
  int FStyle = 0;
};

// A delimited span (a block comment, a parameter marker) that may run over several lines.
class TFountainBracketItem {
 public:
  QString LeftBracket;
  QString RightBracket;
  TFountainColor *ItemColor = nullptr;  // owned by the scheme
};

class TFountain : public QObject {
  Q_OBJECT
 public:
  explicit TFountain(QObject *parent = nullptr);
  ~TFountain() override;

  TFountainColor *Reserve() const { return FReserve; }
  void SetReserve(const TFountainColor &c) { FReserve->Assign(c); }

  // Sorted, without duplicates; lookups ignore case.
  QStringList ReserveWordList() const { return FReserveWords; }
  void SetReserveWordList(const QStringList &words);
  bool IsReserveWord(QStringView word) const;

  const QList<TFountainBracketItem> &Brackets() const { return FBrackets; }
  void ClearBrackets();
  // The item's colour is created by the scheme and copied from color.
  void AddBracket(const QString &left, const QString &right, const TFountainColor &color);

  QStringList FileExtList() const { return FFileExtList; }

  // Changes between BeginUpdate and EndUpdate notify once, at the end.
  void BeginUpdate() { ++FUpdateDepth; }
  void EndUpdate();

  std::unique_ptr<TFountainParser> CreateParser() const;

 signals:
  // Colours, words or brackets changed: editors using the scheme colour again.
  void Changed();

 protected:
  // Subclasses call this at the end of their constructor (virtual calls need the whole object).
  void Initialize();
  virtual void InitFileExtList(QStringList &list) {}
  virtual void CreateFountainColors() {}
  virtual void InitBracketItems() {}
  virtual void InitReserveWordList(QStringList &words) {}
  virtual std::unique_ptr<TFountainParser> GetParser() const;
  // Colours made here are owned by the scheme and notify its editors when they change.
  TFountainColor *CreateFountainColor();
  void NotifyChanged();

 private:
  TFountainColor *FReserve = nullptr;
  QStringList FReserveWords;
  std::vector<std::string> FReserveAscii;  // upper case, sorted, for the fast lookup
  QStringList FReserveOther;              // upper case, words with non-ASCII letters
  QList<TFountainBracketItem> FBrackets;
  QStringList FFileExtList;
  int FUpdateDepth = 0;
  bool FChangePending = false;
};

enum TTokenKind {
  tkEof,      // no more tokens on this line
  tkSymbol,
  tkInt,
  tkFloat,
  tkAnk,      // identifier of ASCII letters (and what the scheme lets continue it)
  tkWide,     // a run of non-ASCII characters (the framework's Japanese identifier)
  tkStr,      // single-quoted string
  tkComment,
  tkBracket,  // a bracket item's span
  tkTab,
};

// The start state of a line: 0 means "nothing open". Values stay below 0x7FFF.
class TFountainParser {
 public:
  explicit TFountainParser(const TFountain *fountain);
  virtual ~TFountainParser() = default;

  // The parser reads text in place: it must outlive the tokens asked for.
  void NewLine(QStringView text, int startState);
  // The same on a copy that the parser keeps.
  void NewOwnedLine(const QString &text, int startState) {
    FOwnedText = text;
    NewLine(FOwnedText, startState);
  }
  TTokenKind NextToken();
  TTokenKind TokenKind() const { return FToken; }
  int SourcePos() const { return FTokenStart; }
  int TokenLength() const { return FPos - FTokenStart; }
  QStringView TokenString() const { return FText.mid(FTokenStart, FPos - FTokenStart); }
  // True when the token continues one that began on an earlier line.
  bool TokenIsCarried() const { return FTokenCarried; }
  int BracketIndex() const { return FTokenBracket; }
  // The state after the last token: the next line's start state.
  int EndState() const { return (FExtraState << 8) | (FBracketState & 0xFF); }
  TFountainColor *TokenColor() { return TokenToFountainColor(); }

 protected:
  using TProc = void (TFountainParser::*)();
  virtual void InitMethodTable();
  // What a character at or above U+0080 starts.
  virtual TProc NonAsciiProc(QChar c);
  // Runs before the bracket test at each token start; a scheme continues a token left open
  // on the line before (a string) and returns true.
  virtual bool ScanCarried() { return false; }
  virtual TFountainColor *TokenToFountainColor();

  void SymbolProc();
  void NumberProc();
  void IdentProc();
  void WideProc();
  void TabProc();

  const TFountain *FFountain;
  TProc FMethodTable[128] = {};
  QStringView FText;
  int FPos = 0;
  int FTokenStart = 0;
  TTokenKind FToken = tkEof;
  bool FTokenCarried = false;
  int FTokenBracket = -1;
  int FBracketState = 0;  // 0, or 1 + index of the open bracket item
  int FExtraState = 0;    // the scheme's own bits
  bool FTableReady = false;

 private:
  QString FOwnedText;
  void ScanBracketBody(int index);
};
