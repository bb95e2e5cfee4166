#include "documents/ExportExcelFile.h"

#include "Common/VgError.h"
#include "Common/VgFormat.h"
#include "core/Prompter.h"
#include "documents/ExportRows.h"
#include "documents/ExportTextFile.h"
#include "documents/ExportWriters.h"
#include "platform/ado/AdoRowWriter.h"
#include "platform/xlsx/XlsxWorkbook.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <cmath>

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
        const QVariant value = m_rows.Value(column);
        if (value.isNull()) {
            if (m_rows.IsUnreadable(column))
                ++m_outcome.UnreadableValues;
            return;
        }
        const TAdoFieldDef& def = m_rows.FieldDef(column);
        switch (AdoFieldClassOf(def.DataType)) {
        case TAdoFieldClass::Blob:
            ++m_outcome.BinaryValues;
            return;
        case TAdoFieldClass::Boolean:
            if (value.typeId() == QMetaType::QString)
                return WriteText(row, column, value.toString());
            return m_book.WriteBoolean(row, column, value.toBool());
        case TAdoFieldClass::Number:
            return WriteNumber(row, column, value);
        case TAdoFieldClass::Date:
            return WriteDate(row, column, def, value);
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

    void WriteDate(int row, int column, const TAdoFieldDef& def, QVariant value)
    {
        if (value.typeId() == QMetaType::QString) {
            // A date kept as text (SQLite): read in the forms a date field takes.
            try {
                value = TAdoRowWriter::TypedFieldValue(def, value);
            } catch (const EVgError&) {
            }
        }
        switch (value.typeId()) {
        case QMetaType::QDate:
            if (value.toDate().year() < 1900)
                break;
            return m_book.WriteDate(row, column, value.toDate());
        case QMetaType::QDateTime: {
            const QDateTime dateTime = value.toDateTime();
            if (dateTime.date().year() < 1900)
                break;
            if (dateTime.time() == QTime(0, 0))
                return m_book.WriteDate(row, column, dateTime.date());
            return m_book.WriteDateTime(row, column, dateTime.date(), dateTime.time());
        }
        case QMetaType::QTime:
            return m_book.WriteTime(row, column, value.toTime());
        default:
            break;
        }
        WriteText(row, column, m_rows.Text(column));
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
    if (!kinds.isEmpty())
        ShowWarningMessage(QStringLiteral("Excelの制限により出力できなかった値があります: ") + kinds.join(QStringLiteral("、")));
    ReportUnreadableValues(outcome.UnreadableValues);
}
