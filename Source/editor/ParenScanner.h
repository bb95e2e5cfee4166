#pragma once
// Finds the partner of a bracket, row by row, in steps that can stop and go on later.
#include <QChar>
#include <QString>
#include <QTextBlock>

class TEditorEx;

// One bracket of a highlighted pair: row, 1-based UTF-16 index in the row text, the bracket.
struct TParenInfo {
  int Row = 0;
  int Col = 0;
  QString Text;
};

class TParenScanner {
 public:
  enum TResult { Found, NotFound, Pending };

  // Starts at the character (row, 1-based index); index below 1 counts as 1. False, with
  // Open and Close cleared, when that character is not a bracket.
  bool Start(const TEditorEx &editor, int row, int index);
  // Scans on for at most budgetNs nanoseconds (below 0: to the end).
  TResult Run(qint64 budgetNs);
  bool Active() const { return FEditor != nullptr; }

  TParenInfo Open;
  TParenInfo Close;

 private:
  QString RowText() const;
  bool NextRow();

  const TEditorEx *FEditor = nullptr;
  QChar FBracket;
  QChar FPartner;
  bool FForward = true;
  int FDepth = 0;
  int FRow = 0;
  int FIndex = 0;     // 0-based index to resume at in the current row, -1 for its whole text
  QTextBlock FBlock;  // the current row's block when rows are blocks (no word wrap)
};
