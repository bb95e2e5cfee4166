/*
 * Turns one CSV field's text into the value bound for a table column, and recognizes the ISO 8601
 * date and time text that SQLite keeps as it stands. IsIsoDateTimeText checks a date prefix and
 * hands the rest to the time check. The time check in turn hands its tail to the zone check, and
 * each step uses DigitsAt for fixed runs of digits. CsvFieldValue picks its path by null text,
 * binary column and whether the server keeps any value in any column.
 */
#include "documents/CsvFieldValue.h"

#include "Common/VgError.h"
#include "documents/ExportValueText.h"
#include "platform/ado/AdoRowWriter.h"

namespace {

bool DigitsAt(QStringView text, qsizetype at, qsizetype count)
{
    // A run that would pass the end is false, so callers need no separate length check;
    // DigitsAt("12", 1, 2) is false.
    if (at + count > text.size())
        return false;
    for (qsizetype i = at; i < at + count; ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    return true;
}

bool IsZoneText(QStringView zone)
{
    if (zone.isEmpty() || zone == u"Z")
        return true;
    if ((zone[0] != u'+' && zone[0] != u'-') || !DigitsAt(zone, 1, 2))
        return false;
    // The accepted zone lengths are 3 ("+09"), 5 ("+0900") and 6 ("+09:00").
    return zone.size() == 3 || (zone.size() == 5 && DigitsAt(zone, 3, 2))
           || (zone.size() == 6 && zone[3] == u':' && DigitsAt(zone, 4, 2));
}

bool IsIsoTimeText(QStringView text)
{
    if (!DigitsAt(text, 0, 2) || text.size() < 5 || text[2] != u':' || !DigitsAt(text, 3, 2))
        return false;
    qsizetype at = 5;
    if (at < text.size() && text[at] == u':') {
        if (!DigitsAt(text, at + 1, 2))
            return false;
        at += 3;
        if (at < text.size() && text[at] == u'.') {
            const qsizetype fraction = ++at;
            while (DigitsAt(text, at, 1))
                ++at;
            // A dot with no digits after it, as in "12:30:00.", is rejected.
            if (at == fraction)
                return false;
        }
    }
    return IsZoneText(text.sliced(at));
}

// The classes whose values have no empty form: an empty text there is no value at all.
bool HasNoEmptyValue(TAdoFieldClass fieldClass)
{
    return fieldClass == TAdoFieldClass::Number || fieldClass == TAdoFieldClass::Date
           || fieldClass == TAdoFieldClass::Boolean;
}

} // namespace

bool IsIsoDateTimeText(QStringView text)
{
    const bool date = DigitsAt(text, 0, 4) && text.size() >= 10 && text[4] == u'-' && DigitsAt(text, 5, 2)
                      && text[7] == u'-' && DigitsAt(text, 8, 2);
    if (!date)
        return IsIsoTimeText(text);
    if (text.size() == 10)
        return true;
    // After the 10 characters of "yyyy-MM-dd", the separator sits at index 10 and the time starts
    // at index 11.
    return (text[10] == u' ' || text[10] == u'T') && IsIsoTimeText(text.sliced(11));
}

QVariant CsvFieldValue(const TAdoFieldDef& def, const QString& text, bool keepsAnyValue)
{
    if (text.isNull())
        return QVariant();
    const TAdoFieldClass fieldClass = AdoFieldClassOf(def.DataType);
    if (fieldClass == TAdoFieldClass::Blob) {
        // Text that does not decode as bytes falls through to the general rules below.
        if (std::optional<QByteArray> bytes = CsvBinaryFieldBytes(text))
            return *std::move(bytes);
    }
    if (!keepsAnyValue)
        return text.isEmpty() && HasNoEmptyValue(fieldClass) ? QVariant() : TAdoRowWriter::TypedFieldValue(def, text);
    if (fieldClass == TAdoFieldClass::Date && IsIsoDateTimeText(text))
        return text;
    QVariant typed;
    try {
        typed = TAdoRowWriter::TypedFieldValue(def, text);
    } catch (const EVgError&) {
        // On SQLite, text the column's type cannot convert is stored as the text it is.
        return text;
    }
    TAdoRowWriter::RefuseLostNaN(def, typed, keepsAnyValue);
    return typed;
}
