#include "documents/ExportExcelFile.h"

#include "Common/VgError.h"
#include "Common/VgFormat.h"
#include "core/Prompter.h"
#include "documents/ExportRows.h"
#include "documents/ExportTextFile.h"
#include "documents/ExportWriters.h"
#include "platform/ado/AdoRowWriter.h"
#include "platform/xlsx/XlsxWorkbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <cmath>
#include <optional>

namespace {

// Digits a double holds exactly: a number with more goes in as text.
constexpr int kExactDigits = 15;

// Digits from the first non-zero one to the last non-zero one (sign, point and exponent aside).
int SignificantDigits(QStringView number)
{
    int count = 0;
    int zerosSinceLast = 0;
    for (const QChar c : number) {
        if (c == u'e' || c == u'E')
            break;
        if (!c.isDigit())
            continue;
        if (c == u'0') {
            if (count > 0)
                ++zerosSinceLast;
            continue;
        }
        count += zerosSinceLast + 1;
        zerosSinceLast = 0;
    }
    return count;
}

// Every integer below this has at most kExactDigits digits: no text is needed to tell.
constexpr qint64 kExactIntegerLimit = 1'000'000'000'000'000;

// The fraction after the seconds of a date or time text ("...:ss.f" to "...:ss.ffffff", the
// point at `point`) in microseconds; nothing when the text ends in no such fraction.
std::optional<int> FractionAfterSeconds(QStringView text, qsizetype point)
{
    const qsizetype digits = text.size() - point - 1;
    if (point < 3 || text[point - 3] != u':' || digits < 1 || digits > 6)
        return std::nullopt;
    int microseconds = 0;
    for (qsizetype i = point + 1; i < point + 7; ++i) {
        const char16_t c = i < text.size() ? text[i].unicode() : u'0';
        if (c < u'0' || c > u'9')
            return std::nullopt;
        microseconds = microseconds * 10 + (c - u'0');
    }
    return microseconds;
}

// A date kept as text (SQLite), read in the forms a date field takes and a fraction of up to six
// digits after the seconds (the field's forms hold milliseconds at most); the text itself when
// it is no such date.
TExactValue ReadDateText(const TAdoFieldDef& def, const QString& text)
{
    const QStringView trimmed = QStringView(text).trimmed();
    const qsizetype point = trimmed.lastIndexOf(u'.');
    const std::optional<int> fraction = FractionAfterSeconds(trimmed, point);
    TExactValue value;
    try {
        value = TExactValue::FromVariant(TAdoRowWriter::TypedFieldValue(def, fraction ? trimmed.left(point).toString() : text));
    } catch (const EVgError&) {
    }
    switch (value.Kind) {
    case TExactValue::TKind::Date:
    case TExactValue::TKind::Time:
    case TExactValue::TKind::DateTime:
        if (fraction) {
            if (value.Kind == TExactValue::TKind::Date)
                value.Kind = TExactValue::TKind::DateTime;
            value.Microsecond = *fraction;
        }
        return value;
    default:
        value = TExactValue();
        value.Kind = TExactValue::TKind::Text;
        value.Text = text;
        return value;
    }
}

// Earlier versions grew a workbook under ".NAME.XXXXXX.tmp" beside its target, and an export
// that was killed left it there: such files of this target go at its next export.
void RemoveAbandonedWorkbooks(const QFileInfo& target)
{
    const QRegularExpression pattern(QStringLiteral("^\\.%1\\.[A-Za-z0-9]{6}\\.tmp$")
                                         .arg(QRegularExpression::escape(target.fileName())));
    QDir folder = target.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        if (pattern.match(name).hasMatch())
            folder.remove(name);
}

class TExcelRowWriter {
public:
    TExcelRowWriter(TXlsxWorkbook& book, TExportRows& rows, TExcelOutcome& outcome)
        : m_book(book), m_rows(rows), m_outcome(outcome)
    {
    }

    void WriteValue(int row, int column)
    {
        const TAdoFieldDef& def = m_rows.FieldDef(column);
        const TAdoFieldClass fieldClass = AdoFieldClassOf(def.DataType);
        // A date-time is read whole: a value's QDateTime holds only milliseconds.
        if (fieldClass == TAdoFieldClass::Date)
            return WriteDate(row, column, def);
        const QVariant value = m_rows.Value(column);
        if (value.isNull())
            return LeaveEmpty(column);
        switch (fieldClass) {
        case TAdoFieldClass::Blob:
            ++m_outcome.BinaryValues;
            return;
        case TAdoFieldClass::Boolean:
            if (value.typeId() == QMetaType::QString)
                return WriteText(row, column, value.toString());
            return m_book.WriteBoolean(row, column, value.toBool());
        case TAdoFieldClass::Number:
            return WriteNumber(row, column, value);
        default:
            if (value.typeId() == QMetaType::QByteArray) {
                ++m_outcome.BinaryValues;
                return;
            }
            return WriteText(row, column, value.typeId() == QMetaType::QString ? value.toString() : m_rows.Text(column));
        }
    }

    void WriteText(int row, int column, QString text)
    {
        if (text.size() > XlsxMaxStringChars) {
            text.truncate(XlsxMaxStringChars);
            if (text.back().isHighSurrogate())
                text.chop(1);
            ++m_outcome.CutStrings;
        }
        m_book.WriteString(row, column, text);
    }

private:
    void WriteNumber(int row, int column, const QVariant& value)
    {
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool: {
            const bool exact = value.typeId() == QMetaType::ULongLong
                                   ? value.toULongLong() < quint64(kExactIntegerLimit)
                                   : value.toLongLong() > -kExactIntegerLimit && value.toLongLong() < kExactIntegerLimit;
            if (exact)
                return m_book.WriteNumber(row, column, value.toDouble());
            const QString digits = value.toString();
            if (SignificantDigits(digits) > kExactDigits)
                return WriteText(row, column, digits);
            return m_book.WriteNumber(row, column, value.toDouble());
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            const double number = value.toDouble();
            if (std::isnan(number))
                return WriteText(row, column, QStringLiteral("NaN"));
            if (std::isinf(number))
                return WriteText(row, column, number > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity"));
            return m_book.WriteNumber(row, column, number);
        }
        default: {
            // Exact decimals come as text: a double keeps them only up to 15 digits.
            const QString text = value.toString().trimmed();
            bool ok = false;
            const double number = text.toDouble(&ok);
            if (!ok || !std::isfinite(number) || SignificantDigits(text) > kExactDigits)
                return WriteText(row, column, m_rows.Text(column));
            return m_book.WriteNumber(row, column, number);
        }
        }
    }

    void LeaveEmpty(int column)
    {
        if (m_rows.IsUnreadable(column))
            ++m_outcome.UnreadableValues;
    }

    // The wall-clock fields, as the grid shows them: a PostgreSQL timestamptz in the session's
    // time zone, its offset aside. The two instants of the hour repeated when summer time ends
    // are then one cell, even where the row's key would tell them apart: such values are counted
    // as read, without asking the server which instant each is.
    void WriteDate(int row, int column, const TAdoFieldDef& def)
    {
        TExactValue value = m_rows.ExactAsRead(column);
        if (value.IsNull())
            return LeaveEmpty(column);
        CountInstantWithoutOffset(def, value, m_outcome.InstantsWithoutOffset);
        if (value.Kind == TExactValue::TKind::Text)
            value = ReadDateText(def, value.Text);
        const auto microsecondOfDay = [&value] {
            return ((value.Hour * 60LL + value.Minute) * 60 + value.Second) * 1'000'000 + value.Microsecond;
        };
        switch (value.Kind) {
        case TExactValue::TKind::Date:
        case TExactValue::TKind::DateTime: {
            // Excel's dates begin in 1900: an earlier one goes in as its exact text.
            if (value.Year < 1900)
                return WriteText(row, column, ExactText(value));
            const QDate date(value.Year, value.Month, value.Day);
            const qint64 time = microsecondOfDay();
            if (time == 0)
                return m_book.WriteDate(row, column, date);
            if (!m_book.WriteDateTime(row, column, date, time))
                ++m_outcome.RoundedTimes;
            return;
        }
        case TExactValue::TKind::Time:
            return m_book.WriteTime(row, column, microsecondOfDay());
        case TExactValue::TKind::Text:
            return WriteText(row, column, value.Text);
        default:
            return WriteText(row, column, m_rows.Text(column));
        }
    }

    TXlsxWorkbook& m_book;
    TExportRows& m_rows;
    TExcelOutcome& m_outcome;
};

} // namespace

TExcelOutcome WriteExcelFile(TExportRows& rows, const QString& path, const QString& sheetName)
{
    CheckExportTarget(path);
    const QFileInfo target(path);
    if (!target.absoluteDir().exists())
        ThrowExportCreateError(path, QStringLiteral("フォルダーが見つかりません。"));
    RemoveAbandonedWorkbooks(target);
    // The new workbook grows in a file of its own beside the old one (unnamed where the file
    // system allows, so that a killed export leaves nothing), and takes its place, and its mode,
    // only once complete; a new file gets the mode the umask gives.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        ThrowExportCreateError(path, file.errorString());

    TExcelOutcome outcome;
    {
        TXlsxWorkbook book(file, sheetName);
        TExcelRowWriter writer(book, rows, outcome);
        const int columns = rows.FieldCount();
        for (int c = 0; c < columns; ++c)
            writer.WriteText(0, c, rows.FieldDef(c).Name);
        int row = 1;
        while (rows.Next()) {
            if (row >= XlsxMaxRows) {
                ++outcome.RowsLeftOut;
                continue;
            }
            for (int c = 0; c < columns; ++c)
                writer.WriteValue(row, c);
            ++row;
        }
        outcome.Rows = row - 1;
        book.Close();
    }
    if (!file.commit())
        ThrowExportCreateError(path, file.errorString());
    return outcome;
}

void ReportExcelLimits(const TExcelOutcome& outcome)
{
    QStringList kinds;
    if (outcome.CutStrings > 0)
        kinds << VgFormat(QStringLiteral("%.0n文字を超える文字列 %.0n個（切り詰めました）"),
                          {double(XlsxMaxStringChars), double(outcome.CutStrings)});
    if (outcome.RowsLeftOut > 0)
        kinds << VgFormat(QStringLiteral("%.0n行を超える行 %.0n行（出力していません）"),
                          {double(XlsxMaxRows), double(outcome.RowsLeftOut)});
    if (outcome.BinaryValues > 0)
        kinds << VgFormat(QStringLiteral("バイナリ値 %.0n個（空欄にしました）"), {double(outcome.BinaryValues)});
    if (outcome.RoundedTimes > 0)
        kinds << VgFormat(QStringLiteral("マイクロ秒まで保持できない日時 %.0n個（最も近い値に丸めました）"),
                          {double(outcome.RoundedTimes)});
    if (outcome.InstantsWithoutOffset > 0)
        kinds << VgFormat(InstantsWithoutOffsetName()
                              + QStringLiteral(" %.0n個（セッションのタイム ゾーンの時刻のまま出力しました）"),
                          {double(outcome.InstantsWithoutOffset)});
    if (!kinds.isEmpty())
        ShowWarningMessage(QStringLiteral("Excelの制限により出力できなかった値があります: ") + kinds.join(QStringLiteral("、")));
    ReportUnreadableValues(outcome.UnreadableValues);
}
