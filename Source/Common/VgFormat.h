#pragma once
#include <QString>
#include <QVariantList>

// Fills a message format the way the system's message texts are written:
//   "%" [index ":"] ["-"] [width] ["." precision] type
// with the types d (integer; precision = least digits), u (unsigned), x (upper-case
// hexadecimal), f (fixed, precision decimals, 2 by default), n (like f with the locale's
// thousands separator, "," where the locale has none; "%.0n" is a whole grouped number), s
// (text; precision = most characters) and "%%" for "%". Width pads with blanks on the left, or
// on the right after "-". An index takes that argument and the next ones follow it.
// A specifier that does not fit its argument, or a missing argument, raises EVgError.
QString VgFormat(const QString& format, const QVariantList& args);

// One argument of VgFormat from a C++ value (text literals become QString).
template <class T>
QVariant VgFormatArg(const T& value)
{
    return QVariant::fromValue(value);
}
inline QVariant VgFormatArg(const char* text) { return QString::fromUtf8(text); }
