/*
 * Reads one column of a dataset's current record. Each accessor first has the dataset check that a
 * current record exists, then asks it for the cell at the current row and this field's index.
 * AsLargeInt, AsFloat and AsBoolean build on Value() and convert whatever kind of variant it
 * returns.
 */
#include "platform/ado/AdoField.h"

#include "platform/ado/AdoCellValue.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoDataSetRun.h"

bool TAdoField::IsNull() const
{
    m_dataSet->RequireCurrentRecord();
    return m_dataSet->IsNullAt(m_dataSet->CurrentRow(), m_index);
}

QString TAdoField::AsString() const
{
    m_dataSet->RequireCurrentRecord();
    return m_dataSet->TextAt(m_dataSet->CurrentRow(), m_index);
}

QString TAdoField::DisplayText() const
{
    // DisplayText returns AsString, so grids and exports show the same text AsString gives.
    return AsString();
}

qint64 TAdoField::AsLargeInt() const
{
    const QVariant value = Value();
    // Doubles are truncated toward zero (2.7 gives 2, -2.7 gives -2). Any other kind goes through
    // its trimmed text, so " 42 " gives 42, and a NULL, whose text is empty, gives 0.
    switch (value.typeId()) {
    case QMetaType::Double:
        return qint64(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::UShort:
        return value.toLongLong(); // no round trip through text for the common case
    default:
        return value.toString().trimmed().toLongLong();
    }
}

double TAdoField::AsFloat() const
{
    const QVariant value = Value();
    // Text is trimmed before it is read; other kinds use QVariant's own conversion.
    if (value.typeId() == QMetaType::QString)
        return value.toString().trimmed().toDouble();
    return value.toDouble();
}

bool TAdoField::AsBoolean() const
{
    const QVariant value = Value();
    // Text is true when it reads "true" in any case or is a non-zero integer. "TRUE" and "-1" give
    // true; "yes" and "0" give false.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text.toLongLong() != 0;
    }
    return value.toBool();
}

QDateTime TAdoField::AsDateTime() const
{
    m_dataSet->RequireCurrentRecord();
    // The date is read from the run's rows by AdoCellValue::DateTime rather than through ValueAt.
    return AdoCellValue::DateTime(m_dataSet->m_run->Rows(), m_dataSet->CurrentRow(), m_index);
}

QByteArray TAdoField::AsBytes() const
{
    m_dataSet->RequireCurrentRecord();
    return m_dataSet->BytesAt(m_dataSet->CurrentRow(), m_index);
}

bool TAdoField::IsUnreadable() const
{
    m_dataSet->RequireCurrentRecord();
    return m_dataSet->IsUnreadableAt(m_dataSet->CurrentRow(), m_index);
}

QVariant TAdoField::Value() const
{
    m_dataSet->RequireCurrentRecord();
    return m_dataSet->ValueAt(m_dataSet->CurrentRow(), m_index);
}

TExactValue TAdoField::ExactValue() const
{
    m_dataSet->RequireCurrentRecord();
    return m_dataSet->ExactValueAt(m_dataSet->CurrentRow(), m_index);
}

bool AdoIsInstantWithoutOffset(const TAdoFieldDef& def, const TExactValue& value)
{
    // All three must hold: a field of instants, a date-time value, and no offset.
    return def.Instants && value.Kind == TExactValue::TKind::DateTime && !value.HasOffset;
}
