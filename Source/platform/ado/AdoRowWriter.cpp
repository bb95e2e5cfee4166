#include "platform/ado/AdoRowWriter.h"

#include "Common/VgError.h"
#include "platform/ado/AdoCellValue.h"
#include "platform/ado/AdoCommand.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoMoneySql.h"
#include "platform/ado/AdoStatementSources.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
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

// A fixed-point number (PostgreSQL's money) travels as a plain decimal with every digit, which
// the statement reads as a numeric (AdoMoneySql) and the cell keeps as money's cells are read: a
// plain decimal as it is, any other form of a finite number (an exponent, a sign "+") as the same
// number written plainly ("1e+06" as "1000000").
template <typename Mismatch>
QString FixedPointText(const QString& text, const Mismatch& mismatch)
{
    if (ReadPlainDecimal(text))
        return text;
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        throw mismatch();
    char plain[400]; // room for any double in full: 309 digits before the point, or 324 after
    const std::to_chars_result written = std::to_chars(plain, plain + sizeof plain, number, std::chars_format::fixed);
    return QString::fromLatin1(plain, written.ptr - plain);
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

// "Z", "+09", "-04", "+09:00", "+0900": an offset from UTC as PostgreSQL reads one.
bool IsUtcOffset(QStringView offset)
{
    if (offset == u"Z" || offset == u"z")
        return true;
    if (offset.size() < 3 || (offset[0] != u'+' && offset[0] != u'-'))
        return false;
    QString digits = offset.mid(1).toString();
    if (digits.size() == 5 && digits[2] == u':')
        digits.remove(2, 1);
    if (digits.size() != 2 && digits.size() != 4)
        return false;
    for (const QChar c : digits)
        if (!c.isDigit())
            return false;
    return digits.left(2).toInt() <= 15 && digits.mid(2).toInt() <= 59;
}

// An ISO date and time of day ("yyyy-MM-dd HH:mm", ":ss", a fraction of up to six digits; "T"
// for the blank) followed by an offset from UTC: a valid date and time.
bool IsIsoInstant(QStringView text)
{
    qsizetype offsetAt = text.size() - 1;
    while (offsetAt > 16 && text[offsetAt] != u'+' && text[offsetAt] != u'-' && text[offsetAt] != u'Z'
           && text[offsetAt] != u'z')
        --offsetAt;
    if (offsetAt < 16 || !IsUtcOffset(text.mid(offsetAt)))
        return false;
    const QStringView wallClock = text.left(offsetAt);
    const qsizetype point = wallClock.indexOf(u'.');
    const QStringView whole = point < 0 ? wallClock : wallClock.left(point);
    if (point >= 0) {
        const QStringView fraction = wallClock.mid(point + 1);
        if (fraction.isEmpty() || fraction.size() > 6 || whole.size() != 19)
            return false;
        for (const QChar c : fraction)
            if (!c.isDigit())
                return false;
    }
    return (whole.size() == 16 || whole.size() == 19) && whole[4] == u'-' && ReadCommonWallClock(whole).has_value();
}

// The SQLite ODBC driver gives a BLOB as the text "X'…'": a text of that form may be either.
bool LooksLikeBlobLiteral(const QString& text)
{
    static const QRegularExpression literal(QStringLiteral("^[Xx]'[0-9A-Fa-f]*'$"));
    return literal.match(text).hasMatch();
}

// A text that SQLite's text of a real could be ("0.3", "1.0e+20", "Inf").
bool LooksLikeReal(const QString& text)
{
    bool number = false;
    text.toDouble(&number);
    return (number && (text.contains(u'.') || text.contains(u'e') || text.contains(u'E')))
           || text == QLatin1String("Inf") || text == QLatin1String("-Inf");
}

} // namespace

QString TAdoRowWriter::TableName() const
{
    return m_target.Schema.isEmpty() ? AdoQuoteName(m_target.Table)
                                     : AdoQuoteName(m_target.Schema) + u'.' + AdoQuoteName(m_target.Table);
}

QString TAdoRowWriter::Marker(int field) const
{
    return AdoMoneySql::ValueSql(m_fields[size_t(field)], QStringLiteral("?"));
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
    QVariant typed = TypedFieldValue(m_fields[size_t(field)], value);
    RefuseLostNaN(m_fields[size_t(field)], typed, m_target.NaNBecomesNull);
    return typed;
}

void TAdoRowWriter::RefuseLostNaN(const TAdoFieldDef& def, const QVariant& typed, bool nanBecomesNull)
{
    if (nanBecomesNull && typed.typeId() == QMetaType::Double && std::isnan(typed.toDouble()))
        throw EVgError(QStringLiteral("項目 %1 に NaN は保存できません。このデータベースは NaN を NULL として保存するため、値が失われます。")
                           .arg(def.Name));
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
    case TAdoFieldType::Currency:
        if (AdoMoneySql::IsMoney(def))
            return FixedPointText(text, mismatch);
        [[fallthrough]]; // a currency of no known digits (SQLite's MONEY) keeps every digit of a double
    case TAdoFieldType::Float: {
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
        // An instant with its offset: the server reads it whole.
        if (def.Instants && IsIsoInstant(text))
            return text;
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

void TAdoRowWriter::RequireExactKey(const TAdoRowKey& key) const
{
    if (key.size() != size_t(m_target.KeyFields.size()))
        throw EVgError(QStringLiteral("レコードのキーが分からないため、レコードを特定できません。"));
    for (qsizetype i = 0; i < m_target.KeyFields.size(); ++i) {
        const TAdoFieldDef& def = m_fields[size_t(m_target.KeyFields[i])];
        const TExactValue& value = key[size_t(i)];
        if (value.IsNull())
            throw EVgError(QStringLiteral("キー項目 %1 が NULL のため、レコードを特定できません。").arg(def.Name));
        const QString refused = QStringLiteral("このレコードは変更も削除もできません。");
        if (def.ReadLoss == TAdoReadLoss::StorageClass)
            throw EVgError(QStringLiteral("キー項目 %1 には型の宣言がなく、ドライバーがどの値も文字列として返すため"
                                          "（1 と '1' を見分けられません）、どのレコードかを正確に特定できません。")
                               .arg(def.Name)
                           + refused);
        const bool roundedReal = value.Kind == TExactValue::TKind::Real
                                 || (value.Kind == TExactValue::TKind::Text && LooksLikeReal(value.Text));
        if (def.ReadLoss == TAdoReadLoss::RealDigits && roundedReal)
            throw EVgError(QStringLiteral("キー項目 %1 の値 %2 は、ドライバーが実数を15桁に丸めて返すため、"
                                          "どのレコードかを正確に特定できません。")
                               .arg(def.Name, ExactText(value))
                           + refused);
        if (def.ReadLoss != TAdoReadLoss::None && value.Kind == TExactValue::TKind::Text && LooksLikeBlobLiteral(value.Text))
            throw EVgError(QStringLiteral("キー項目 %1 の値 %2 は、ドライバーが BLOB を同じ形の文字列で返すため、"
                                          "文字列か BLOB かを見分けられず、どのレコードかを正確に特定できません。")
                               .arg(def.Name, value.Text)
                           + refused);
        if (AdoIsInstantWithoutOffset(def, value))
            throw EVgError(QStringLiteral("キー項目 %1 の時刻 %2 は、セッションのタイム ゾーンでは2度ある時刻（夏時間の終わり）"
                                          "か、タイム ゾーンが分からないため、どの時点かを特定できません。")
                               .arg(def.Name, ExactText(value))
                           + refused);
    }
}

// The stored value as the parameter that compares equal to it alone: of the class it is
// stored as (an integer, a real to its last bit, text, bytes), a date or time as its ISO text
// with its whole fraction and an instant's offset, which the server reads as it stored it.
QVariant TAdoRowWriter::KeyParameter(const TExactValue& value) const
{
    switch (value.Kind) {
    case TExactValue::TKind::Integer:
        return value.Integer;
    case TExactValue::TKind::Real:
        return value.Real;
    case TExactValue::TKind::Boolean:
        return m_target.BooleansAsText ? QVariant(value.Integer ? QStringLiteral("true") : QStringLiteral("false"))
                                       : QVariant(value.Integer);
    case TExactValue::TKind::Text:
        return value.Text;
    case TExactValue::TKind::Binary:
        return value.Bytes;
    case TExactValue::TKind::Null:
    case TExactValue::TKind::Date:
    case TExactValue::TKind::Time:
    case TExactValue::TKind::DateTime:
        break;
    }
    return ExactText(value);
}

QString TAdoRowWriter::KeyCondition(const TAdoRowKey& key, QVariantList& parameters) const
{
    RequireExactKey(key);
    QStringList terms;
    for (qsizetype i = 0; i < m_target.KeyFields.size(); ++i) {
        const int field = m_target.KeyFields[i];
        terms << AdoQuoteName(m_target.Columns[field]) + QStringLiteral(" = ") + Marker(field);
        parameters << KeyParameter(key[size_t(i)]);
    }
    return terms.join(QStringLiteral(" AND "));
}

// The key of values as they were bound (what the server was given to store).
TAdoRowKey TAdoRowWriter::KeyOfValues(const QVariantList& values) const
{
    TAdoRowKey key;
    for (int field : m_target.KeyFields)
        key.push_back(TExactValue::FromVariant(values.value(field)));
    return key;
}

int TAdoRowWriter::Run(const QString& sql, const QVariantList& parameters)
{
    TAdoCommand command;
    command.SetConnection(&m_connection);
    command.SetCommandText(sql);
    command.SetParameters(parameters);
    return command.Execute();
}

std::vector<TAdoStoredRow> TAdoRowWriter::RunReturning(const QString& sql, const QVariantList& parameters)
{
    QStringList returning;
    for (const QString& column : m_target.Columns)
        returning << AdoQuoteName(column);
    TAdoDataSet dataSet;
    dataSet.SetConnection(&m_connection);
    dataSet.SetCommandText(sql + QStringLiteral(" RETURNING ") + returning.join(u", "));
    dataSet.SetStatementSource(AdoStatementSources::WithParameters(parameters));
    dataSet.Open();
    std::vector<TAdoStoredRow> rows;
    if (!dataSet.Active())
        return rows; // no row reached: the driver gives no rowset then (AdoOdbcDriver)
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        TAdoStoredRow row;
        for (int i = 0; i < dataSet.FieldCount(); ++i)
            row.Values << dataSet.Fields(i)->Value();
        for (int field : m_target.KeyFields)
            row.Key.push_back(dataSet.Fields(field)->ExactValue());
        rows.push_back(std::move(row));
    }
    dataSet.Close();
    return rows;
}

namespace {

// A key names one row at most: none means the row is gone; more cannot be, and is not taken
// for success either.
void RequireOneRow(qint64 affected, const QString& notFound)
{
    if (affected == 0)
        throw EVgError(notFound);
    if (affected > 1)
        throw EVgError(QStringLiteral("キーで特定したはずのレコードが %1 件見つかり、すべてに適用されました。").arg(affected));
}

const QString kUpdateNotFound =
    QStringLiteral("更新するレコードが見つかりません。他のユーザーによって変更または削除された可能性があります。");

} // namespace

TAdoRowKey TAdoRowWriter::Update(const TAdoRowKey& key, const QVariantList& values, const QList<int>& changed)
{
    if (changed.isEmpty())
        return key;
    QStringList assignments;
    QVariantList parameters;
    QVariantList bound = values;
    for (int field : changed) {
        assignments << AdoQuoteName(m_target.Columns[field]) + QStringLiteral(" = ") + Marker(field);
        bound[field] = BindValue(field, values.value(field));
        parameters << bound[field];
    }
    const QString where = KeyCondition(key, parameters);
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(TableName(), assignments.join(u", "), where);
    const bool keyChanged =
        std::any_of(m_target.KeyFields.begin(), m_target.KeyFields.end(), [&](int field) { return changed.contains(field); });
    if (!keyChanged) {
        RequireOneRow(Run(sql, parameters), kUpdateNotFound);
        return key;
    }
    // The new key as the server stored it (rounded to its column, an instant read in the
    // session's zone), so that the row can be found again.
    if (m_target.ReturningSupported) {
        const std::vector<TAdoStoredRow> rows = RunReturning(sql, parameters);
        RequireOneRow(qint64(rows.size()), kUpdateNotFound);
        return rows.front().Key;
    }
    RequireOneRow(Run(sql, parameters), kUpdateNotFound);
    TAdoRowKey newKey = KeyOfValues(bound);
    for (qsizetype i = 0; i < m_target.KeyFields.size(); ++i)
        if (!changed.contains(m_target.KeyFields[i]))
            newKey[size_t(i)] = key[size_t(i)];
    return newKey;
}

TAdoStoredRow TAdoRowWriter::Insert(const QVariantList& values, const QList<int>& assigned)
{
    QStringList columns;
    QStringList markers;
    QVariantList parameters;
    for (int field : assigned) {
        columns << AdoQuoteName(m_target.Columns[field]);
        markers << Marker(field);
        parameters << BindValue(field, values.value(field));
    }
    const QString sql = columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(TableName())
                                          : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                .arg(TableName(), columns.join(u", "), markers.join(u", "));
    TAdoStoredRow stored{values, {}};
    for (int field : assigned)
        stored.Values[field] = KeptValue(field, values.value(field));
    stored.Key = KeyOfValues(stored.Values);
    if (!m_target.ReturningSupported) {
        Run(sql, parameters);
        return stored;
    }
    // The server's own defaults and generated keys come back, so the new row can be changed
    // and deleted like the others.
    const std::vector<TAdoStoredRow> rows = RunReturning(sql, parameters);
    if (rows.empty())
        return stored;
    for (qsizetype i = 0; i < rows.front().Values.size() && i < stored.Values.size(); ++i)
        stored.Values[i] = rows.front().Values[i];
    stored.Key = rows.front().Key;
    return stored;
}

namespace {

// Seconds since 1970 of a date-time's wall clock read as UTC.
qint64 WallSeconds(const TExactValue& value)
{
    return QDateTime(QDate(value.Year, value.Month, value.Day), QTime(value.Hour, value.Minute, value.Second), Qt::UTC)
        .toSecsSinceEpoch();
}

// No zone's clock is further than this from UTC.
constexpr qint64 kFurthestOffset = 26 * 3600;

} // namespace

std::optional<TExactValue> TAdoRowWriter::ResolveInstant(int field, const TAdoRowKey& key,
                                                         const TExactValue& wallClock) const
{
    QVariantList parameters;
    QString where;
    try {
        where = KeyCondition(key, parameters);
    } catch (const EVgError&) {
        return std::nullopt; // a key that cannot locate its row exactly
    }
    TAdoDataSet dataSet;
    dataSet.SetConnection(&m_connection);
    dataSet.SetCommandText(QStringLiteral("SELECT (%1 AT TIME ZONE 'UTC') FROM %2 WHERE %3")
                               .arg(AdoQuoteName(m_target.Columns[field]), TableName(), where));
    dataSet.SetStatementSource(AdoStatementSources::WithParameters(parameters));
    dataSet.Open();
    std::optional<TExactValue> utc;
    dataSet.First();
    if (!dataSet.Eof()) {
        utc = dataSet.Fields(0)->ExactValue();
        dataSet.Next();
        if (!dataSet.Eof())
            utc.reset();
    }
    dataSet.Close();
    // The row may have changed since it was read: only an instant that this wall clock shows
    // is taken.
    if (!utc || utc->Kind != TExactValue::TKind::DateTime || utc->Microsecond != wallClock.Microsecond)
        return std::nullopt;
    const qint64 offset = WallSeconds(wallClock) - WallSeconds(*utc);
    if (offset < -kFurthestOffset || offset > kFurthestOffset)
        return std::nullopt;
    TExactValue instant = wallClock;
    instant.HasOffset = true;
    instant.OffsetSeconds = int32_t(offset);
    return instant;
}

void TAdoRowWriter::Delete(const TAdoRowKey& key)
{
    QVariantList parameters;
    const QString where = KeyCondition(key, parameters);
    RequireOneRow(Run(QStringLiteral("DELETE FROM %1 WHERE %2").arg(TableName(), where), parameters),
                  QStringLiteral("削除するレコードが見つかりません。他のユーザーによって変更または削除された可能性があります。"));
}
