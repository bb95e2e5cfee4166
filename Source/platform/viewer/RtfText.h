#pragma once
// The text of a rich-text (RTF) document, read by a small reader of our own: groups, paragraph
// and line breaks, tabs, \'hh bytes in the document's code page (932 or 1252), \uN characters
// with their \ucN fallbacks skipped, and destinations that hold no text (font and colour
// tables, pictures, {\*...}) left out. Formatting is dropped. Unbalanced groups end the text
// where the input ends.
#include <QByteArray>
#include <QString>

QString RtfToText(const QByteArray& rtf);
