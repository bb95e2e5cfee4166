#include "platform/ado/AdoRowWriter.h"

#include "Common/VgError.h"
#include "platform/ado/AdoCellValue.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoDataSetRun.h"
#include "platform/ado/AdoDateEra.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/AdoMoneySql.h"
#include "platform/ado/AdoStatementSources.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>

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

// "Z", "+09", "-04", "+09:00", "+0900", "+09:18:59": an offset from UTC as PostgreSQL reads one
// (and writes one: a local mean time before standard time has seconds).
bool IsUtcOffset(QStringView offset)
{
    if (offset == u"Z" || offset == u"z")
        return true;
    if (offset.size() < 3 || (offset[0] != u'+' && offset[0] != u'-'))
        return false;
    const auto twoDigits = [&](qsizetype at, int most) {
        const auto digit = [&](qsizetype i) { return offset[i] >= u'0' && offset[i] <= u'9'; };
        return digit(at) && digit(at + 1) && (offset[at].unicode() - u'0') * 10 + (offset[at + 1].unicode() - u'0') <= most;
    };
    if (!twoDigits(1, 15))
        return false;
    switch (offset.size()) {
    case 3: // +HH
        return true;
    case 5: // +HHMM
        return twoDigits(3, 59);
    case 6: // +HH:MM
        return offset[3] == u':' && twoDigits(4, 59);
    case 9: // +HH:MM:SS
        return offset[3] == u':' && twoDigits(4, 59) && offset[6] == u':' && twoDigits(7, 59);
    default:
        return false;
    }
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

// A date or date-time typed for a field of dates; invalid when the text is none.
QVariant DateTimeValue(const TAdoFieldDef& def, const QString& text)
{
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
        return QVariant();
    }
    // A date field stays a date: it gains a time only when one was typed.
    if (def.DataType == TAdoFieldType::Date && dateTime.time() == QTime(0, 0))
        return dateTime.date();
    return dateTime;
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
        // Before the common era, "BC" after the value, as PostgreSQL writes it and the grid shows
        // it: the server reads the text whole, a date-time parameter having no such year.
        if (const std::optional<AdoCellValue::TCommonEraTwin> twin = AdoCellValue::CommonEraTwin(text)) {
            if (!DateTimeValue(def, twin->Text).isValid())
                throw mismatch();
            return text;
        }
        QVariant typed = DateTimeValue(def, text);
        if (!typed.isValid())
            throw mismatch();
        return typed;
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
        if ((def.ReadLoss == TAdoReadLoss::BlobsAsText || def.ReadLoss == TAdoReadLoss::RealDigits)
            && value.Kind == TExactValue::TKind::Text && LooksLikeBlobLiteral(value.Text))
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
    RequireKnownEras(key);
}

// A key date psqlODBC gave without its era (AdoDateEra) names the day of both eras, and the
// condition asks for either: where the table holds one of them, that is the row read; where it
// holds both, nothing tells which was read, and the change is refused. (A row put in the other
// era's day between this look and the change makes the change reach two rows, and it is undone.
// A row read and deleted since, whose day a row of the other era has, leaves that row to be
// reached, as a row deleted and made again under the same key is.)
void TAdoRowWriter::RequireKnownEras(const TAdoRowKey& key) const
{
    QStringList eraColumns;
    int firstField = -1;
    for (qsizetype i = 0; i < m_target.KeyFields.size(); ++i) {
        const int field = m_target.KeyFields[i];
        if (m_fields[size_t(field)].ReadLoss != TAdoReadLoss::Era || AdoDateEra::Readings(key[size_t(i)]).size() < 2)
            continue;
        eraColumns << AdoQuoteName(m_target.Columns[field]);
        if (firstField < 0)
            firstField = int(i);
    }
    if (eraColumns.isEmpty())
        return;
    QVariantList parameters;
    const QString where = KeyTerms(key, parameters);
    TAdoDataSet dataSet;
    dataSet.SetConnection(&m_connection);
    dataSet.SetCommandText(QStringLiteral("SELECT count(DISTINCT (%1)) FROM %2 WHERE %3")
                               .arg(eraColumns.join(u", "), TableName(), where));
    dataSet.SetStatementSource(AdoStatementSources::WithParameters(parameters));
    dataSet.Open();
    const qint64 days = dataSet.Fields(0)->AsLargeInt();
    dataSet.Close();
    if (days < 2)
        return;
    const int field = m_target.KeyFields[firstField];
    throw EVgError(QStringLiteral("キー項目 %1 の日付 %2 は、ドライバーが紀元前か紀元後かを返さず、テーブルには紀元前と"
                                  "紀元後のその日のレコードが両方あるため、どのレコードかを特定できません。"
                                  "このレコードは変更も削除もできません。")
                       .arg(m_fields[size_t(field)].Name, ExactText(key[size_t(firstField)])));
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
    return KeyTerms(key, parameters);
}

// The program's own bound values are exact and read in no other session format or era: a key
// as written needs none of what a key read from the server does.
QString TAdoRowWriter::LocateCondition(const TAdoRowKey& key, QVariantList& parameters) const
{
    QStringList terms;
    for (qsizetype i = 0; i < m_target.KeyFields.size(); ++i) {
        const int field = m_target.KeyFields[i];
        terms << AdoQuoteName(m_target.Columns[field]) + QStringLiteral(" = ") + Marker(field);
        parameters << KeyParameter(key[size_t(i)]);
    }
    return terms.join(QStringLiteral(" AND "));
}

QString TAdoRowWriter::KeyTerms(const TAdoRowKey& key, QVariantList& parameters) const
{
    QStringList terms;
    for (qsizetype i = 0; i < m_target.KeyFields.size(); ++i) {
        const int field = m_target.KeyFields[i];
        const TAdoFieldDef& def = m_fields[size_t(field)];
        const TExactValue& value = key[size_t(i)];
        const QString column = AdoQuoteName(m_target.Columns[field]);
        if (def.ReadLoss == TAdoReadLoss::Era) {
            const QStringList days = AdoDateEra::Readings(value);
            QStringList markers;
            for (const QString& day : days) {
                markers << QStringLiteral("?");
                parameters << day;
            }
            terms << column + QStringLiteral(" IN (") + markers.join(u", ") + u')';
            continue;
        }
        const std::optional<QString> money =
            AdoMoneySql::IsMoney(def) ? AdoMoneySql::ReadValueSql(QStringLiteral("?"), value) : std::nullopt;
        terms << column + QStringLiteral(" = ") + money.value_or(Marker(field));
        parameters << KeyParameter(value);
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

TAdoChange TAdoRowWriter::RunChange(const QString& sql, const QVariantList& parameters,
                                    const std::optional<TAdoRowKey>& writtenKey)
{
    QStringList quoted;
    for (const QString& column : m_target.Columns)
        quoted << AdoQuoteName(column);
    const QString columns = quoted.join(u", ");
    TAdoChange change;
    change.ExpectedRows = 1;
    QString text = sql;
    if (writtenKey) {
        const bool keyGiven =
            std::none_of(writtenKey->begin(), writtenKey->end(), [](const TExactValue& value) { return value.IsNull(); });
        if (m_target.ReadBack == TAdoReadBack::Returning) {
            text += QStringLiteral(" RETURNING ") + columns;
        } else if (keyGiven) {
            change.ReadBackSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                     .arg(columns, TableName(), LocateCondition(*writtenKey, change.ReadBackParameters));
        } else if (m_target.ReadBack == TAdoReadBack::SelectByKeyOrRowid) {
            // Right after the INSERT, on its connection: the rowid is the new row's (a trigger's
            // own inserts leave it as it was once the trigger ends).
            change.ReadBackSql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = last_insert_rowid()").arg(columns, TableName());
        }
    }
    TAdoRunControl control;
    TAdoExecuteCompleteEvent event;
    AdoRunChange(*m_connection.Session(), control, text, parameters, kAdoDefaultCommandTimeoutSeconds, change, event);
    if (event.Status != TAdoEventStatus::OK)
        throw EAdoError(event.Error);
    return change;
}

std::optional<TAdoStoredRow> TAdoRowWriter::ReadBackRow(const TAdoChange& change) const
{
    if (!change.Returned || change.Returned->RowCount() != 1 || change.Returned->ColumnCount() != int(m_fields.size()))
        return std::nullopt;
    // Read as the result reads its own rows: with the result's field types.
    const TAdoRowStore& store = *change.Returned;
    TAdoStoredRow stored;
    for (int column = 0; column < store.ColumnCount(); ++column)
        stored.Values << AdoCellValue::Value(store, 0, column, m_fields[size_t(column)].DataType);
    for (int field : m_target.KeyFields)
        stored.Key.push_back(AdoCellValue::Exact(store, 0, field, m_fields[size_t(field)].DataType));
    stored.Cells = change.Returned;
    return stored;
}

namespace {

const QString kUpdateNotFound =
    QStringLiteral("更新するレコードが見つかりません。他のユーザーによって変更または削除されたか、"
                   "トリガーが更新を取りやめた可能性があります。");
const QString kDeleteNotFound =
    QStringLiteral("削除するレコードが見つかりません。他のユーザーによって変更または削除されたか、"
                   "トリガーが削除を取りやめた可能性があります。");
const QString kInsertNotMade = QStringLiteral("レコードを追加できませんでした。トリガーかルールが追加を取りやめました。");

// A change reaches one row or none: none means the row is gone (or a trigger kept the change
// from it); more cannot be. Either way the change was undone with what its triggers did, and is
// not taken for success. verb: what the change did ("更新", "削除", "追加").
void RequireOneRow(const TAdoChange& change, const QString& notFound, const QString& verb)
{
    if (change.Fate == TAdoChangeFate::Kept)
        return;
    const QString found = QStringLiteral("キーで特定したはずのレコードが %1 件見つかった").arg(change.Rows);
    const bool none = change.Rows == 0;
    const QString undone = none ? notFound : QStringLiteral("%1ため、どのレコードも%2しませんでした。").arg(found, verb);
    switch (change.Fate) {
    case TAdoChangeFate::Kept:
    case TAdoChangeFate::Undone:
        throw EVgError(undone);
    case TAdoChangeFate::UndoneWithTheTransaction:
        throw EVgError(undone + QStringLiteral("%1を取り消すために、トランザクション全体をロールバックしました。").arg(verb));
    case TAdoChangeFate::NotUndone:
        throw EVgError(none ? notFound + QStringLiteral("トリガーによる変更を取り消せませんでした。テーブルの内容を確かめてください。")
                            : QStringLiteral("%1うえ、その%2を取り消せませんでした。テーブルの内容を確かめてください。").arg(found, verb));
    }
}

const QString kUpdate = QStringLiteral("更新");
const QString kDelete = QStringLiteral("削除");
const QString kInsert = QStringLiteral("追加");

} // namespace

TAdoStoredRow TAdoRowWriter::Update(const TAdoRowKey& key, const QVariantList& values, const QList<int>& changed)
{
    if (changed.isEmpty())
        return {values, key, nullptr};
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
    // The key as written: the values bound for the key fields changed, the stored ones else.
    TAdoRowKey newKey = KeyOfValues(bound);
    for (qsizetype i = 0; i < m_target.KeyFields.size(); ++i)
        if (!changed.contains(m_target.KeyFields[i]))
            newKey[size_t(i)] = key[size_t(i)];
    const TAdoChange change = RunChange(sql, parameters, newKey);
    RequireOneRow(change, kUpdateNotFound, kUpdate);
    // A new key comes back as the server stored it (rounded to its column, an instant read in
    // the session's zone), so that the row can be found again.
    return ReadBackRow(change).value_or(TAdoStoredRow{values, newKey, nullptr});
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
    TAdoStoredRow written{values, {}, nullptr};
    for (int field : assigned)
        written.Values[field] = KeptValue(field, values.value(field));
    written.Key = KeyOfValues(written.Values);
    // The server's own defaults and generated keys come back, so the new row can be changed
    // and deleted like the others.
    const TAdoChange change = RunChange(sql, parameters, written.Key);
    RequireOneRow(change, kInsertNotMade, kInsert);
    return ReadBackRow(change).value_or(std::move(written));
}

namespace {

// Seconds since 1970 of a date-time's wall clock read as UTC.
qint64 WallSeconds(const TExactValue& value)
{
    return QDateTime(QDate(value.Year, value.Month, value.Day), QTime(value.Hour, value.Minute, value.Second), Qt::UTC)
        .toSecsSinceEpoch();
}

// The same wall clock, to the microsecond.
bool SameWallClock(const TExactValue& a, const TExactValue& b)
{
    return a.Kind == TExactValue::TKind::DateTime && b.Kind == TExactValue::TKind::DateTime
           && std::tie(a.Year, a.Month, a.Day, a.Hour, a.Minute, a.Second, a.Microsecond)
                  == std::tie(b.Year, b.Month, b.Day, b.Hour, b.Minute, b.Second, b.Microsecond);
}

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
    // The instant, and the wall clock the session shows it at.
    const QString column = AdoQuoteName(m_target.Columns[field]);
    dataSet.SetCommandText(QStringLiteral("SELECT (%1 AT TIME ZONE 'UTC'), CAST(%1 AS TIMESTAMP) FROM %2 WHERE %3")
                               .arg(column, TableName(), where));
    dataSet.SetStatementSource(AdoStatementSources::WithParameters(parameters));
    dataSet.Open();
    std::optional<TExactValue> utc;
    TExactValue shown;
    dataSet.First();
    if (!dataSet.Eof()) {
        utc = dataSet.Fields(0)->ExactValue();
        shown = dataSet.Fields(1)->ExactValue();
        dataSet.Next();
        if (!dataSet.Eof())
            utc.reset();
    }
    dataSet.Close();
    // The row may have changed since it was read: its instant now is taken only where the zone
    // shows it as the wall clock read, so the offset is one the zone has there. (A change to the
    // other instant of the same wall clock cannot be told; a zone set since the rows were read
    // shows them at other wall clocks, and leaves them without an offset.)
    if (!utc || utc->Kind != TExactValue::TKind::DateTime || !SameWallClock(shown, wallClock))
        return std::nullopt;
    const qint64 offset = WallSeconds(wallClock) - WallSeconds(*utc);
    TExactValue instant = wallClock;
    instant.HasOffset = true;
    instant.OffsetSeconds = int32_t(offset);
    return instant;
}

void TAdoRowWriter::Delete(const TAdoRowKey& key)
{
    QVariantList parameters;
    const QString where = KeyCondition(key, parameters);
    RequireOneRow(RunChange(QStringLiteral("DELETE FROM %1 WHERE %2").arg(TableName(), where), parameters, std::nullopt),
                  kDeleteNotFound, kDelete);
}
