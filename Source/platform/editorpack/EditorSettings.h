#pragma once
// The editor pack's display and input settings, as one value that an editor and a settings
// holder both carry.
#include <QColor>
#include <QString>

enum THitStyle { hsSelect, hsDraw, hsCaret };

struct TEditorMarkValue {
  QColor Color;
  bool Visible = false;
  bool operator==(const TEditorMarkValue &) const = default;
};

struct TEditorSettings {
  // Margin: extra pixels between rows and between characters, and the text's left and top gap.
  int MarginLine = 0;
  int MarginCharacter = 0;
  int MarginLeft = 5;
  int MarginTop = 5;
  // Caret
  bool AutoIndent = true;
  bool SoftTab = false;    // Tab inserts blanks to the next tab stop
  bool TabIndent = true;   // Tab and Shift+Tab indent a selection of several lines
  bool FreeCaret = false;  // kept for the settings; Qt's caret never goes past the line end
  int TabSpaceCount = 8;
  // Left bar (line numbers) and the image bar beside it, ruler
  bool LeftbarVisible = false;
  bool LeftbarShowNumber = false;
  bool LeftbarZeroBase = false;
  bool ImageBarVisible = false;
  bool RulerVisible = false;
  // Wrapping: at the window's edge, or at WrapByte columns when that is narrower
  bool WordWrap = false;
  int WrapByte = 80;
  // Editing
  int UndoListMax = 64;
  QString LineComment = QStringLiteral("--");
  THitStyle HitStyle = hsSelect;
  // Selection colours (invalid: the palette's)
  QColor SelectColor;
  QColor SelectBkColor;

  bool operator==(const TEditorSettings &) const = default;
};
