/*
 * Streams the rows of a TExportRows into a TExportTextFile, either as CSV or as INSERT statements,
 * and turns the result into closing messages. Both formats share RunRows: it asks the progress for
 * a cancel before every row, lets a per-format lambda build and write one line, then commits the
 * file and reads back how many values the encoder could not map. The lambdas count the unreadable
 * NULLs and the instants without an offset into the same TExportOutcome, which ReportExportOutcome
 * then reports.
 */
#include "documents/ExportWriters.h"

#include "Common/VgFormat.h"
#include "core/Prompter.h"
#include "documents/ExportProgress.h"
#include "documents/ExportRows.h"
#include "documents/ExportTextFile.h"

#include <functional>

namespace {

// Every line ends in CR LF, the CSV header included.
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// The row loop; writeRow writes the current row and counts the values it could not write.
TExportOutcome RunRows(TExportRows& rows, TExportTextFile& file, TExportProgress* progress,
                       const std::function<void(TExportOutcome&)>& writeRow)
{
    TExportOutcome outcome;
    for (;;) {
        // BeforeRow gets the number of rows written so far, for example 3 after three rows. It is
        // asked before Next, so a cancel leaves the next row unread and unwritten.
        if (progress && progress->BeforeRow(outcome.Rows)) {
            outcome.Cancelled = true;
            break;
        }
        // Next is called before even the first row is written, and a false result ends the loop.
        if (!rows.Next())
            break;
        writeRow(outcome);
        ++outcome.Rows;
    }
    if (progress)
        progress->Finish(outcome.Rows);
    // Commit also runs after a cancel, so the rows written up to then are kept.
    file.Commit();
    // The unmappable count is read after Commit, once every value has gone through the file's
    // encoder.
    outcome.UnmappableValues = file.UnmappableValues();
    return outcome;
}

} // namespace

TExportOutcome WriteCsvFile(TExportRows& rows, const QString& path, bool header, const TCsvQuoting& quoting,
                            TExportProgress* progress)
{
    TExportTextFile file(path);
    const int columns = rows.FieldCount();
    // Each column's class is worked out once, before the loop, and is used only to choose the
    // quoting of text values.
    std::vector<TAdoFieldClass> classes;
    for (int c = 0; c < columns; ++c)
        classes.push_back(AdoFieldClassOf(rows.FieldDef(c).DataType));
    if (header) {
        QStringList names;
        for (int c = 0; c < columns; ++c)
            names << CsvHeaderName(rows.FieldDef(c).Name);
        // The header line goes through the same encoder, but it is not counted in Rows.
        file.Write(file.Encode(names.join(u',')) + kLineEnd);
    }
    // line and value are reused across rows, and resize(0) empties them without giving up their
    // storage.
    QByteArray line;
    QString value;
    return RunRows(rows, file, progress, [&](TExportOutcome& outcome) {
        line.resize(0);
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                line += ',';
            // NULL is nothing, whatever the class (the empty text is "").
            if (rows.IsNull(c)) {
                // A NULL writes nothing between its commas. With three columns and a null in the
                // middle, the line is "a,,c".
                if (rows.IsUnreadable(c))
                    ++outcome.UnreadableValues;
                continue;
            }
            // Typed by what the value holds (SQLite keeps any value in any column): a binary
            // value is text that means only its bytes, everything else text in CP932.
            const TExactValue exact = rows.Exact(c);
            CountInstantWithoutOffset(rows.FieldDef(c), exact, outcome.InstantsWithoutOffset);
            // A binary value is appended to the byte line by its own routine and never passes
            // through the text encoder.
            if (exact.Kind == TExactValue::TKind::Binary) {
                AppendCsvBinaryValue(line, exact.Bytes);
                continue;
            }
            value.resize(0);
            AppendCsvTextValue(value, ExactText(exact), false, quoting.QuotesClass(classes[size_t(c)]));
            file.AppendEncoded(line, value);
        }
        line += kLineEnd;
        file.Write(line);
    });
}

TExportOutcome WriteInsertScriptFile(TExportRows& rows, const QString& path, const QString& tableName,
                                     bool withColumnNames, const QString& dbmsName, TExportProgress* progress)
{
    TExportTextFile file(path);
    const int columns = rows.FieldCount();
    QStringList names;
    for (int c = 0; c < columns; ++c)
        names << SqlColumnName(rows.FieldDef(c).Name, dbmsName);
    // The table name is inserted as typed, with no quoting.
    QString prefixText = QStringLiteral("INSERT INTO ") + tableName + u' ';
    if (withColumnNames)
        prefixText += u'(' + names.join(u',') + QStringLiteral(") ");
    prefixText += QStringLiteral("VALUES (");
    // The prefix is encoded once, and each row's line starts as a copy of it.
    const QByteArray prefix = file.Encode(prefixText);
    QByteArray line;
    return RunRows(rows, file, progress, [&](TExportOutcome& outcome) {
        line = prefix;
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                line += ',';
            if (rows.IsNull(c)) {
                if (rows.IsUnreadable(c))
                    ++outcome.UnreadableValues;
                // A null, including one the driver could not read, is written as the literal NULL.
                file.AppendEncoded(line, QStringLiteral("NULL"));
                continue;
            }
            // Typed by what the value holds, not by its column: SQLite's number columns may
            // hold text, which goes in quoted like any other. Money alone is written by its
            // column, as the numeric it is.
            const TExactValue exact = rows.Exact(c);
            CountInstantWithoutOffset(rows.FieldDef(c), exact, outcome.InstantsWithoutOffset);
            file.AppendEncoded(line, SqlFieldLiteral(rows.FieldDef(c), exact, dbmsName));
        }
        // A finished line reads, for example, "INSERT INTO t (a,b) VALUES (1,NULL);" followed by
        // CR LF.
        line += ");";
        line += kLineEnd;
        file.Write(line);
    });
}

void CountInstantWithoutOffset(const TAdoFieldDef& def, const TExactValue& value, qint64& count)
{
    if (AdoIsInstantWithoutOffset(def, value))
        ++count;
}

QString InstantsWithoutOffsetName()
{
    return QStringLiteral("夏時間の終わりで2度ある時刻など、どの時点かを特定できない時刻");
}

void ReportExportOutcome(const TExportOutcome& outcome)
{
    // After a cancel the row count is shown. The plain completion message appears only when no
    // value was unreadable and no instant lacked an offset.
    if (outcome.Cancelled)
        ShowInfoMessage(VgFormat(QStringLiteral("エクスポートを中止しました。%.0n行を出力しました。"), {double(outcome.Rows)}));
    else if (outcome.UnreadableValues == 0 && outcome.InstantsWithoutOffset == 0)
        ShowInfoMessage(QStringLiteral("エクスポートが完了しました。"));
    // This call is made in every case and shows nothing when the count is zero.
    ReportUnreadableValues(outcome.UnreadableValues);
    if (outcome.InstantsWithoutOffset > 0)
        ShowWarningMessage(VgFormat(InstantsWithoutOffsetName()
                                        + QStringLiteral("が%.0n個あり、UTCからの時差を付けずにセッションのタイム ゾーンの"
                                                         "時刻のまま出力しました。別のタイム ゾーンで読み込むと、元とは異なる"
                                                         "時点になることがあります。"),
                                    {double(outcome.InstantsWithoutOffset)}));
    // The note on "?" is shown as well after a cancel or the other warnings.
    if (outcome.UnmappableValues > 0)
        ShowInfoMessage(VgFormat(QStringLiteral("Shift_JISで表せない文字を含む値が%.0n個あり、「?」で出力しました。"),
                                 {double(outcome.UnmappableValues)}));
}

void ReportUnreadableValues(qint64 count)
{
    if (count > 0)
        ShowWarningMessage(VgFormat(QStringLiteral("ドライバーから読み取れなかった値が%.0n個あり、NULL（空欄）で出力しました。"
                                                   "出力したファイルは元のデータと一致しません。"),
                                    {double(count)}));
}
