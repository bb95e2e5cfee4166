#pragma once
#include <QByteArray>
#include <QString>

// Code page 1252 (Windows Western), the "欧文 ASCII" file encoding. Every byte decodes: the five
// bytes the page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 controls of the
// same number, as on Windows, and encode back to the same byte.
QString DecodeCp1252(const QByteArray& data);

// Encodes exactly (no best-fit look-alikes): a character the page cannot hold, a surrogate pair
// included, is written as "?" and counted in `unmappable` (when given).
QByteArray EncodeCp1252(const QString& text, int* unmappable = nullptr);
