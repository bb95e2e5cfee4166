#pragma once
#include "platform/xlsx/XlsxExactNumbers.h"

#include <QByteArray>
#include <QDate>
#include <QString>

class QFileDevice;
struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// A new .xlsx workbook of one sheet, written row by row in constant memory (each row goes to
// disk once the next one starts; strings are written inline), so a result of any size is
// written in little memory. Rows are written in order from 0; Excel's limits are the caller's
// to keep (XlsxMaxRows, XlsxMaxStringChars): a cell beyond them is refused.
class TXlsxWorkbook {
public:
    // Raises EVgError naming the file when the workbook or the sheet cannot be made. The sheet
    // name must be valid (XlsxSheetName makes one).
    TXlsxWorkbook(const QString& path, const QString& sheetName);
    // The same, written into a file open for writing (a QSaveFile's file, which may have no
    // name yet); messages name the file's fileName().
    TXlsxWorkbook(QFileDevice& file, const QString& sheetName);
    ~TXlsxWorkbook();
    TXlsxWorkbook(const TXlsxWorkbook&) = delete;
    TXlsxWorkbook& operator=(const TXlsxWorkbook&) = delete;

    void WriteString(int row, int column, const QString& text);
    void WriteNumber(int row, int column, double value);
    void WriteBoolean(int row, int column, bool value);
    // A date (from 1900), shown as "yyyy/mm/dd".
    void WriteDate(int row, int column, const QDate& date);
    // A date (from 1900) and a microsecond of that day, shown as "yyyy/mm/dd hh:mm:ss". False
    // when the number holds the time only to the nearest step a double has there (from
    // 2079-06-05 on; XlsxDateNumber).
    [[nodiscard]] bool WriteDateTime(int row, int column, const QDate& date, qint64 microsecondOfDay);
    // A time of day to the microsecond, shown as "hh:mm:ss".
    void WriteTime(int row, int column, qint64 microsecondOfDay);
    // Writes the file and frees everything. Raises EVgError naming the file when it cannot.
    void Close();

private:
    TXlsxWorkbook(const QByteArray& writtenPath, const QString& path, const QString& sheetName);
    void Check(int error);
    // A number cell in the given format (nullptr: General); with everyDigit, in full where the
    // library's 16 digits would read back as another double.
    void WriteNumberCell(int row, int column, double value, lxw_format* format, bool everyDigit);

    QString m_path;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_dateFormat = nullptr;
    lxw_format* m_dateTimeFormat = nullptr;
    lxw_format* m_timeFormat = nullptr;
    TXlsxExactNumbers m_exactNumbers;
};

// Excel's limits: rows of a sheet, characters of a cell.
constexpr int XlsxMaxRows = 1048576;
constexpr int XlsxMaxStringChars = 32767;

// A valid sheet name from a file's base name: []:*?/\ become "_", apostrophes at either end are
// dropped, the name is cut to 31 characters; "Result" when nothing is left.
QString XlsxSheetName(const QString& baseName);
