#pragma once
#include "platform/ado/AdoRowStore.h"
#include "platform/ado/AdoTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

// Reading one stored cell in the forms fields offer (see AdoField.h for the text forms).
namespace AdoCellValue {

QString Text(const TAdoRowStore& store, int64_t row, int column, TAdoFieldType type);
QVariant Value(const TAdoRowStore& store, int64_t row, int column, TAdoFieldType type);
QByteArray Bytes(const TAdoRowStore& store, int64_t row, int column, TAdoFieldType type);
QDateTime DateTime(const TAdoRowStore& store, int64_t row, int column);

// A double as Delphi's FloatToStr wrote it: 15 significant digits, "1E20" / "1.5E-7".
QString FloatText(double value);

} // namespace AdoCellValue
