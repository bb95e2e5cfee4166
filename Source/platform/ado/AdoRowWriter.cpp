#include "platform/ado/AdoRowWriter.h"

#include "Common/VgError.h"
#include "platform/ado/AdoCellValue.h"
#include "platform/ado/AdoCommand.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoStatementSources.h"

#include <QDateTime>
#include <charconv>
#include <limits>
#include <optional>

namespace {

// Plain decimal numbers ("-12", "3.25"), the forms a file mostly holds, read without Qt's
// locale-aware parser, which costs more than the row the value is bound into when a million
// rows are imported. Any other form (a sign "+", an exponent, spaces inside) is left to Qt's
// parser, so what is accepted does not change.
std::optional<qint64> ReadPlainInteger(QStringView text)
{
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    // 18 digits never overflow.
    if (i == text.size() || text.size() - i > 18)
        return std::nullopt;
    qint64 number = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        number = number * 10 + (c - u'0');
    }
    return text.startsWith(u'-') ? -number : number;
}

std::optional<double> ReadPlainDecimal(QStringView text)
{
    char bytes[32];
    if (text.isEmpty() || text.size() > qsizetype(sizeof bytes))
        return std::nullopt;
    bool digitBefore = false;
    bool point = false;
    bool digitAfter = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9')
            (point ? digitAfter : digitBefore) = true;
        else if (c == u'.' && !point && digitBefore)
            point = true;
        else if (!(c == u'-' && i == 0))
            return std::nullopt;
        bytes[i] = char(c);
    }
    if (!digitBefore || (point && !digitAfter))
        return std::nullopt;
    double number = 0;
    const auto [end, error] = std::from_chars(bytes, bytes + text.size(), number);
    if (error != std::errc() || end != bytes + text.size())
        return std::nullopt;
    return number;
}

// NaN and the infinities as exports write them ("NaN", "Infinity", "-Infinity"), letter case
// aside; Qt's parser reads only "nan" and "inf".
std::optional<double> ReadNanOrInfinity(QStringView text)
{
    if (text.compare(u"NaN", Qt::CaseInsensitive) == 0)
        return std::numeric_limits<double>::quiet_NaN();
    if (text.compare(u"Infinity", Qt::CaseInsensitive) == 0 || text.compare(u"+Infinity", Qt::CaseInsensitive) == 0)
        return std::numeric_limits<double>::infinity();
    if (text.compare(u"-Infinity", Qt::CaseInsensitive) == 0)
        return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

// The date forms the loop below reads most often, read by hand: the format parser costs
// microseconds per value, which a million imported or exported rows feel.
// "yyyy-MM-dd" or "yyyy/MM/dd", optionally " HH:mm", ":ss", ".zzz" (a "T" for "-" dates).
std::optional<QDateTime> ReadCommonWallClock(QStringView text)
{
    const auto digits = [&](qsizetype at, int count, int& value) {
        if (at + count > text.size())
            return false;
        value = 0;
        for (int i = 0; i < count; ++i) {
            const char16_t c = text[at + i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
        }
        return true;
    };
    int year, month, day;
    if (!digits(0, 4, year) || text.size() < 10)
        return std::nullopt;
    const QChar separator = text[4];
    if ((separator != u'-' && separator != u'/') || text[7] != separator || !digits(5, 2, month) || !digits(8, 2, day))
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    if (text.size() == 10)
        return AdoCellValue::WallClock(date, QTime(0, 0));
    int hour, minute, second = 0, msec = 0;
    const QChar gap = text[10];
    if (!(gap == u' ' || (gap == u'T' && separator == u'-')) || !digits(11, 2, hour) || text.size() < 16
        || text[13] != u':' || !digits(14, 2, minute))
        return std::nullopt;
    qsizetype at = 16;
    if (at < text.size()) {
        if (text[at] != u':' || !digits(at + 1, 2, second))
            return std::nullopt;
        at += 3;
        if (at < text.size()) {
            if (text[at] != u'.' || text.size() != at + 4 || !digits(at + 1, 3, msec))
                return std::nullopt;
            at += 4;
        }
    }
    const QTime time(hour, minute, second, msec);
    if (!time.isValid())
        return std::nullopt;
    return AdoCellValue::WallClock(date, time);
}

// "yyyy-MM-dd HH:mm:ss.ffff" to ".ffffff" (or "T" between), a valid date and time.
bool IsIsoDateTimeWithMicroseconds(QStringView text)
{
    if (text.size() < 24 || text.size() > 26 || text[19] != u'.')
        return false;
    for (qsizetype i = 20; i < text.size(); ++i)
        if (!text[i].isDigit())
            return false;
    return text[4] == u'-' && ReadCommonWallClock(text.left(19)).has_value();
}

} // namespace

QString TAdoRowWriter::TableName() const
{
    return m_target.Schema.isEmpty() ? AdoQuoteName(m_target.Table)
                                     : AdoQuoteName(m_target.Schema) + u'.' + AdoQuoteName(m_target.Table);
}

QVariant TAdoRowWriter::StoredValue(int field, const QVariant& value, const QVariant& sample) const
{
    const QVariant typed = TypedValue(field, value);
    if (sample.typeId() != QMetaType::QString || AdoFieldClassOf(m_fields[size_t(field)].DataType) != TAdoFieldClass::Date)
        return typed;
    const QString text = AdoCellValue::InTextFormOf(typed, sample.toString());
    return text.isNull() ? typed : QVariant(text);
}

QVariant TAdoRowWriter::KeptValue(int field, const QVariant& value) const
{
    // Text in a date field is already in its column's own form (StoredValue): kept as it is.
    const bool columnFormText = value.typeId() == QMetaType::QString
                                && AdoFieldClassOf(m_fields[size_t(field)].DataType) == TAdoFieldClass::Date;
    return columnFormText ? value : TypedValue(field, value);
}

QVariant TAdoRowWriter::BindValue(int field, const QVariant& value) const
{
    const QVariant typed = KeptValue(field, value);
    if (typed.typeId() == QMetaType::Bool && m_target.BooleansAsText)
        return typed.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return typed;
}

QVariant TAdoRowWriter::TypedValue(int field, const QVariant& value) const
{
    return TypedFieldValue(m_fields[size_t(field)], value);
}

QVariant TAdoRowWriter::TypedFieldValue(const TAdoFieldDef& def, const QVariant& value)
{
    if (value.isNull() || value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString().trimmed();
    // The message is made only when it is needed: a million imported values ask here.
    const auto mismatch = [&] {
        return EVgError(QStringLiteral("'%1' は項目 %2 の値として正しくありません。").arg(value.toString(), def.Name));
    };
    switch (def.DataType) {
    case TAdoFieldType::Smallint:
    case TAdoFieldType::Integer:
    case TAdoFieldType::Word:
    case TAdoFieldType::Largeint:
    case TAdoFieldType::AutoInc: {
        if (const std::optional<qint64> plain = ReadPlainInteger(text))
            return *plain;
        bool ok = false;
        const qint64 number = text.toLongLong(&ok);
        if (!ok)
            throw mismatch();
        return number;
    }
    case TAdoFieldType::Float:
    case TAdoFieldType::Currency: {
        if (const std::optional<double> plain = ReadPlainDecimal(text))
            return *plain;
        if (const std::optional<double> special = ReadNanOrInfinity(text))
            return *special;
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (!ok)
            throw mismatch();
        return number;
    }
    case TAdoFieldType::BCD:
    case TAdoFieldType::FMTBcd: {
        // Exact decimals travel as text so that no digit is lost.
        bool ok = false;
        text.toDouble(&ok);
        if (!ok)
            throw mismatch();
        return text;
    }
    case TAdoFieldType::Boolean:
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1")
            || text == QLatin1String("-1"))
            return true;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
            return false;
        throw mismatch();
    case TAdoFieldType::Date:
    case TAdoFieldType::DateTime:
    case TAdoFieldType::TimeStamp: {
        QDateTime dateTime = ReadCommonWallClock(text).value_or(QDateTime());
        for (const char* format : {"yyyy/MM/dd HH:mm:ss.zzz", "yyyy/MM/dd HH:mm:ss", "yyyy/MM/dd HH:mm",
                                   "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss.zzz",
                                   "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy/MM/dd", "yyyy-MM-dd", "yyyy/M/d"}) {
            if (dateTime.isValid())
                break;
            dateTime = AdoCellValue::ParseWallClock(text, QLatin1String(format));
        }
        if (!dateTime.isValid()) {
            // A fraction finer than milliseconds, which a QDateTime cannot hold: the ISO text
            // itself goes to the server, which reads it whole.
            if (IsIsoDateTimeWithMicroseconds(text))
                return text;
            throw mismatch();
        }
        // A date field stays a date: it gains a time only when one was typed.
        if (def.DataType == TAdoFieldType::Date && dateTime.time() == QTime(0, 0))
            return dateTime.date();
        return dateTime;
    }
    case TAdoFieldType::Time: {
        for (const char* format : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm", "H:mm:ss", "H:mm"}) {
            const QTime time = QTime::fromString(text, QLatin1String(format));
            if (time.isValid())
                return time;
        }
        return value; // a form of the server's own (a zone, say): the server reads it
    }
    default:
        return value;
    }
}

QString TAdoRowWriter::KeyCondition(const QVariantList& original, QVariantList& parameters) const
{
    QStringList terms;
    for (int field : m_target.KeyFields) {
        const QVariant key = original.value(field);
        if (key.isNull())
            throw EVgError(QStringLiteral("キー項目 %1 が NULL のため、レコードを特定できません。").arg(m_fields[size_t(field)].Name));
        terms << AdoQuoteName(m_target.Columns[field]) + QStringLiteral(" = ?");
        parameters << key;
    }
    return terms.join(QStringLiteral(" AND "));
}

int TAdoRowWriter::Run(const QString& sql, const QVariantList& parameters)
{
    TAdoCommand command;
    command.SetConnection(&m_connection);
    command.SetCommandText(sql);
    command.SetParameters(parameters);
    return command.Execute();
}

void TAdoRowWriter::Update(const QVariantList& original, const QVariantList& values, const QList<int>& changed)
{
    if (changed.isEmpty())
        return;
    QStringList assignments;
    QVariantList parameters;
    for (int field : changed) {
        assignments << AdoQuoteName(m_target.Columns[field]) + QStringLiteral(" = ?");
        parameters << BindValue(field, values.value(field));
    }
    const QString where = KeyCondition(original, parameters);
    const int affected = Run(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(TableName(), assignments.join(u", "), where),
                             parameters);
    if (affected == 0)
        throw EVgError(QStringLiteral("更新するレコードが見つかりません。他のユーザーによって変更または削除された可能性があります。"));
}

QVariantList TAdoRowWriter::Insert(const QVariantList& values, const QList<int>& assigned)
{
    QStringList columns;
    QStringList markers;
    QVariantList parameters;
    for (int field : assigned) {
        columns << AdoQuoteName(m_target.Columns[field]);
        markers << QStringLiteral("?");
        parameters << BindValue(field, values.value(field));
    }
    QString sql = columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(TableName())
                                    : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(TableName(), columns.join(u", "), markers.join(u", "));
    QVariantList stored = values;
    for (int field : assigned)
        stored[field] = KeptValue(field, values.value(field));
    if (!m_target.ReturningSupported) {
        Run(sql, parameters);
        return stored;
    }
    // The server's own defaults and generated keys come back, so the new row can be changed
    // and deleted like the others.
    QStringList returning;
    for (const QString& column : m_target.Columns)
        returning << AdoQuoteName(column);
    sql += QStringLiteral(" RETURNING ") + returning.join(u", ");
    TAdoDataSet dataSet;
    dataSet.SetConnection(&m_connection);
    dataSet.SetCommandText(sql);
    dataSet.SetStatementSource(AdoStatementSources::WithParameters(parameters));
    dataSet.Open();
    dataSet.First();
    if (!dataSet.Eof())
        for (int i = 0; i < dataSet.FieldCount() && i < stored.size(); ++i)
            stored[i] = dataSet.Fields(i)->Value();
    dataSet.Close();
    return stored;
}

void TAdoRowWriter::Delete(const QVariantList& original)
{
    QVariantList parameters;
    const QString where = KeyCondition(original, parameters);
    const int affected = Run(QStringLiteral("DELETE FROM %1 WHERE %2").arg(TableName(), where), parameters);
    if (affected == 0)
        throw EVgError(QStringLiteral("削除するレコードが見つかりません。他のユーザーによって変更または削除された可能性があります。"));
}
