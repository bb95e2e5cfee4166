// The pack editor: construction, the shared text buffer, settings and colouring.
#include "platform/editorpack/OleddEditor.h"

#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QtMath>

#include <algorithm>

#include "platform/editorpack/EditorGutters.h"

// The buffer's one highlighter is shared by every editor showing it; registering this view makes
// it a target of ColourVisible and BlocksRecoloured. ApplyLayoutSettings runs last and may first
// only set the font, finishing its work when the font change comes back through changeEvent.
TOleddEditor::TOleddEditor(QWidget *parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setWordWrapMode(QTextOption::WrapAnywhere);
  setAcceptDrops(true);
  FLeftbar = new TEditorLeftbar(this);
  FRuler = new TEditorRuler(this);
  FHighlighter = TFountainHighlighter::ForDocument(document());
  FHighlighter->AddView(this);
  ConnectBuffer();
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
    // Qt repaints only the caret itself; the caret row's underline moves with the row.
    if (FMarks.Underline()->Visible()) {
      const int row = CaretRow();
      if (row != FUnderlinedRow) {
        // Both the old and the new caret row are repainted, so the underline is erased from one
        // and drawn on the other.
        InvalidateRow(FUnderlinedRow);
        InvalidateRow(row);
        FUnderlinedRow = row;
      }
    }
    DoCaretMoved();
    FRuler->update();
  });
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    DoTopColChange();
    FRuler->update();
  });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit TopRowChange(); });
  // updateRequest follows both scrolling and partial repaints of the viewport, so the left bar
  // stays in step with the rows it labels.
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &, int) { FLeftbar->update(); });
  connect(&FMarks, &TEditorMarks::Changed, viewport(), qOverload<>(&QWidget::update));
  ApplyLayoutSettings();
}

TOleddEditor::~TOleddEditor() {
  // FHighlighter is a QPointer: it is null once the highlighter, a child of the buffer, is gone,
  // and then there is nothing to unregister.
  if (!FHighlighter) return;
  FHighlighter->RemoveView(this);
  // The buffer may die with this editor: views attached to it move to buffers of their own.
  if (document()->parent() && document()->parent()->parent() == this)
    for (ITextView *v : QList<ITextView *>(FHighlighter->Views())) static_cast<TOleddEditor *>(v)->DetachFromBuffer();
}

void TOleddEditor::DetachFromBuffer() {
  if (FHighlighter) FHighlighter->RemoveView(this);
  // The scheme is read before the buffer is swapped, since Fountain() asks the old highlighter.
  // The new buffer starts empty: the text is not carried over.
  TFountain *fountain = Fountain();
  auto *doc = new QTextDocument(this);
  // QPlainTextEdit works only with a QPlainTextDocumentLayout, so a fresh QTextDocument needs one
  // before setDocument.
  doc->setDocumentLayout(new QPlainTextDocumentLayout(doc));
  doc->setDefaultFont(font());
  setDocument(doc);
  FMaster.clear();
  FHighlighter = TFountainHighlighter::ForDocument(doc);
  FHighlighter->AddView(this);
  FHighlighter->SetFountain(fountain);
  ConnectBuffer();
  FRowsLaidOut = false;
}

void TOleddEditor::ConnectBuffer() {
  // A new buffer counts as a text change, so anything computed from the old buffer's blocks no
  // longer matches TextChanges. The old connection is dropped first so only the current buffer is
  // heard.
  ++FTextChanges;
  disconnect(FBufferConnection);
  FBufferConnection = connect(document(), &QTextDocument::contentsChange, this, &TOleddEditor::OnContentsChange);
}

bool TOleddEditor::OtherViewHasFocus() const {
  if (!FHighlighter) return false;
  for (ITextView *v : FHighlighter->Views())
    if (v != this && static_cast<const TOleddEditor *>(v)->hasFocus()) return true;
  return false;
}

void TOleddEditor::OnContentsChange(int, int removed, int added) {
  // Format changes made by the highlighter itself also raise contentsChange; they leave the text,
  // the modified flag and the Change signal alone.
  if (FHighlighter && FHighlighter->IsApplying()) return;
  ++FTextChanges;
  FRowsLaidOut = false;
  // Each view keeps its own modified flag. If views A and B share a buffer and the user types in
  // B, A sees another focused view and leaves its flag; B sets its own. An edit with neither view
  // focused marks both.
  if (hasFocus() || !OtherViewHasFocus()) FModified = true;
  DoChange();
}

void TOleddEditor::SetModified(bool on) { FModified = on; }

void TOleddEditor::AttachTo(TOleddEditor *master) {
  // Nothing happens for a null master, for this editor itself, or when both already share the
  // buffer.
  if (!master || master == this || master->document() == document()) return;
  if (FHighlighter) FHighlighter->RemoveView(this);
  setDocument(master->document());
  FMaster = master;
  FHighlighter = TFountainHighlighter::ForDocument(document());
  FHighlighter->AddView(this);
  ConnectBuffer();
  FRowsLaidOut = false;
  ApplyLayoutSettings();
}

std::pair<int, int> TOleddEditor::VisibleBlockRange() const {
  // The walk starts at the first shown block and adds up block heights until it passes the
  // viewport's bottom, so a partly shown last block counts. With no block, {0, -1} is returned, an
  // empty range that loops over first..last skip.
  QTextBlock b = firstVisibleBlock();
  if (!b.isValid()) return {0, -1};
  const int first = b.blockNumber();
  qreal y = blockBoundingGeometry(b).translated(contentOffset()).top();
  const int height = viewport()->height();
  int last = first;
  while (b.isValid() && y < height) {
    last = b.blockNumber();
    y += blockBoundingRect(b).height();
    b = b.next();
  }
  return {first, last};
}

void TOleddEditor::BlocksRecoloured(int first, int last) {
  const auto [shownFirst, shownLast] = VisibleBlockRange();
  // The whole viewport is repainted only when the ranges overlap: blocks recoloured 100..150 with
  // 140..180 shown repaint; with 160..200 shown, nothing does.
  if (last >= shownFirst && first <= shownLast) viewport()->update();
}

// --- settings -----------------------------------------------------------------------------

void TOleddEditor::SetSettings(const TEditorSettings &settings) {
  const bool wrapChanged = settings.WordWrap != FSettings.WordWrap;
  FSettings = settings;
  if (wrapChanged) FRowsLaidOut = false;
  ApplyLayoutSettings();
}

void TOleddEditor::SetWordWrap(bool on) {
  TEditorSettings s = FSettings;
  s.WordWrap = on;
  SetSettings(s);
}

void TOleddEditor::ApplyLayoutSettings() {
  QFont f = font();
  // setFont raises a FontChange that runs this method again with matching spacing; returning
  // avoids doing the rest twice. The spacing must be settled first, because the tab stop below is
  // measured from CharWidth.
  if (f.letterSpacing() != FSettings.MarginCharacter || f.letterSpacingType() != QFont::AbsoluteSpacing) {
    f.setLetterSpacing(QFont::AbsoluteSpacing, FSettings.MarginCharacter);
    setFont(f);  // comes back here through the font change
    return;
  }
  setTabStopDistance(FSettings.TabSpaceCount * CharWidth());
  SetDocumentMargin(FSettings.MarginLeft);
  FTextLeft = FSettings.MarginLeft;
  setLineWrapMode(FSettings.WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  QPalette pal = palette();
  if (FSettings.SelectBkColor.isValid()) pal.setColor(QPalette::Highlight, FSettings.SelectBkColor);
  if (FSettings.SelectColor.isValid()) pal.setColor(QPalette::HighlightedText, FSettings.SelectColor);
  setPalette(pal);
  UpdateMargins();
  UpdateWrapWidth();
  FRowsLaidOut = false;
  viewport()->update();
}

// The margin is a format of the document's root frame, and Qt records a format change as an
// undo step that takes no text back. A document without steps of the user's (a new editor, a
// file just loaded) keeps none, so undo is not offered where it would do nothing. (On a
// document with steps the margin's step stays: Qt offers no way to leave it out.)
void TOleddEditor::SetDocumentMargin(int margin) {
  QTextDocument *doc = document();
  if (doc->documentMargin() == margin) return;
  // This is read before the margin changes, because the margin change itself adds an undo step.
  const bool withoutSteps = !doc->isUndoAvailable() && !doc->isRedoAvailable();
  doc->setDocumentMargin(margin);
  if (withoutSteps) doc->clearUndoRedoStacks();
}

void TOleddEditor::UpdateMargins() {
  // The left bar sits below the ruler and the top margin, and the ruler spans the width to the
  // right of the left bar. Sizes are clamped at 0 so a tiny widget gets no negative geometry.
  const int left = FLeftbar->PreferredWidth();
  const int rulerHeight = FSettings.RulerVisible ? FRuler->PreferredHeight() : 0;
  const int top = rulerHeight + FSettings.MarginTop;
  setViewportMargins(left, top, FWrapMargin, 0);
  const QRect cr = contentsRect();
  FLeftbar->setVisible(left > 0);
  FLeftbar->setGeometry(cr.left(), cr.top() + top, left, std::max(0, cr.height() - top));
  FRuler->setVisible(rulerHeight > 0);
  FRuler->setGeometry(cr.left() + left, cr.top(), std::max(0, cr.width() - left), rulerHeight);
}

void TOleddEditor::UpdateWrapWidth() {
  // QPlainTextEdit wraps at its viewport's width only, so wrapping at a column narrows the
  // viewport to that many columns.
  int margin = 0;
  if (FSettings.WordWrap && FSettings.WrapByte > 0) {
    // The layout also keeps room for the caret beyond the last column.
    const int wanted = qCeil(FSettings.WrapByte * CharWidthF() + 2 * document()->documentMargin()) + cursorWidth() + 1;
    const int available = contentsRect().width() - FLeftbar->PreferredWidth();
    margin = std::max(0, available - wanted);
  }
  if (margin == FWrapMargin) return;
  FWrapMargin = margin;
  FRowsLaidOut = false;
  UpdateMargins();
}

void TOleddEditor::resizeEvent(QResizeEvent *e) {
  // The margins are placed first so the left bar's preferred width and the content rectangle are
  // current when the wrap width is worked out.
  QPlainTextEdit::resizeEvent(e);
  UpdateMargins();
  UpdateWrapWidth();
  FRowsLaidOut = false;
}

void TOleddEditor::changeEvent(QEvent *e) {
  QPlainTextEdit::changeEvent(e);
  if (e->type() == QEvent::FontChange) ApplyLayoutSettings();
}

QColor TOleddEditor::FontColor() const { return palette().color(QPalette::Text); }

void TOleddEditor::SetFontColor(const QColor &c) {
  QPalette pal = palette();
  pal.setColor(QPalette::Text, c);
  setPalette(pal);
}

QColor TOleddEditor::BackgroundColor() const { return palette().color(QPalette::Base); }

void TOleddEditor::SetBackgroundColor(const QColor &c) {
  QPalette pal = palette();
  pal.setColor(QPalette::Base, c);
  setPalette(pal);
}

void TOleddEditor::SetEditorFont(const QFont &font) {
  QFont f = font;
  // The letter spacing from the settings is applied here, so the ApplyLayoutSettings run that
  // follows from the font change finds the font already matching.
  f.setLetterSpacing(QFont::AbsoluteSpacing, FSettings.MarginCharacter);
  setFont(f);
}

// --- colouring ----------------------------------------------------------------------------

TFountain *TOleddEditor::Fountain() const { return FHighlighter ? FHighlighter->Fountain() : nullptr; }

void TOleddEditor::SetFountain(TFountain *fountain) {
  if (FHighlighter) FHighlighter->SetFountain(fountain);
}

std::unique_ptr<TFountainParser> TOleddEditor::NewParser(int row) const {
  TFountain *fountain = Fountain();
  const TRowPos p = RowPosition(row);
  if (!fountain || !p.IsValid()) return nullptr;
  auto parser = fountain->CreateParser();
  // NewOwnedLine keeps a copy of the text because block.text() is a temporary. A block not yet
  // coloured starts in state 0.
  parser->NewOwnedLine(p.Block.text(), TFountainHighlighter::StartStateOf(p.Block));
  return parser;
}

bool TOleddEditor::TokenAt(const QTextBlock &block, int index, int &start, int &end) const {
  TFountain *fountain = Fountain();
  if (!fountain) return false;
  const QString text = block.text();
  auto parser = fountain->CreateParser();
  parser->NewLine(text, TFountainHighlighter::StartStateOf(block));
  while (parser->NextToken() != tkEof) {
    start = parser->SourcePos();
    end = start + parser->TokenLength();
    // The first token ending after the index decides. With tokens [0,3) and [4,7), index 3 meets
    // [4,7) and gives false, since it lies in the gap between them.
    if (index < end) return index >= start;
  }
  return false;
}

void TOleddEditor::SelectTokenFromCaret() {
  QTextCursor c = textCursor();
  const QTextBlock block = c.block();
  const int at = c.position() - block.position();
  TFountain *fountain = Fountain();
  if (!fountain) {
    c.select(QTextCursor::WordUnderCursor);
    setTextCursor(c);
    return;
  }
  const QString text = block.text();
  auto parser = fountain->CreateParser();
  parser->NewLine(text, TFountainHighlighter::StartStateOf(block));
  while (parser->NextToken() != tkEof) {
    const int start = parser->SourcePos();
    const int end = start + parser->TokenLength();
    // A caret right after a token, with a blank following, still picks that token.
    if (at < end || (at == end && end == text.size())) {
      c.setPosition(block.position() + start);
      c.setPosition(block.position() + end, QTextCursor::KeepAnchor);
      setTextCursor(c);
      return;
    }
  }
}

void TOleddEditor::SelectTokenBeforeCaret() {
  QTextCursor c = textCursor();
  const QTextBlock block = c.block();
  const int at = c.position() - block.position();
  // At the start of a line there is no character before the caret to select.
  if (at <= 0) return;
  int start = at - 1, end = at;
  if (Fountain()) {
    // If that character lies outside every token, nothing is selected.
    if (!TokenAt(block, at - 1, start, end)) return;
  } else {
    // Without a scheme: the run of word characters that ends before the caret.
    const QString text = block.text();
    while (start > 0 && (text[start - 1].isLetterOrNumber() || text[start - 1] == u'_')) --start;
  }
  // Without a scheme, the character before the caret is always included, even when it is not a
  // word character. For "foo bar" with the caret at 7, the loop walks back to 4 and selects "bar".
  c.setPosition(block.position() + start);
  c.setPosition(block.position() + end, QTextCursor::KeepAnchor);
  setTextCursor(c);
}

