#include "platform/xlsx/XlsxExactNumbers.h"

#include <xlsxwriter.h>

#include <charconv>
#include <cstring>
#include <limits>

namespace {

// Notes kept before the rows already written out are copied: bounds the memory of a sheet full
// of such numbers and keeps each copy long enough to be cheap.
constexpr size_t kCellsPerCopy = 1 << 16;

// `<c r="B12"`, the start of a cell's element, made without a heap block: a sheet may hold a
// million such cells.
class TCellStart {
public:
    TCellStart(const int row, const int column)
    {
        constexpr char kOpen[] = "<c r=\"";
        std::memcpy(m_text, kOpen, sizeof kOpen - 1);
        char* cell = m_text + sizeof kOpen - 1;
        lxw_rowcol_to_cell(cell, lxw_row_t(row), lxw_col_t(column));
        char* end = cell + std::strlen(cell);
        *end++ = '"';
        m_size = end - m_text;
    }
    QByteArrayView View() const { return QByteArrayView(m_text, m_size); }

private:
    char m_text[32];
    qsizetype m_size;
};

bool WriteAll(std::FILE* out, const char* data, qsizetype bytes)
{
    return bytes == 0 || std::fwrite(data, 1, size_t(bytes), out) == size_t(bytes);
}

} // namespace

TXlsxExactNumbers::~TXlsxExactNumbers()
{
    // Handed to the sheet by Apply; otherwise ours to close.
    if (m_rewritten)
        std::fclose(m_rewritten);
}

bool TXlsxExactNumbers::NeedsExactText(double value)
{
    // The shortest digits that read back as the value: when there are at most 16, the value
    // rounded to 16 digits is those digits.
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    int digits = 0;
    for (const char* p = text; p < written.ptr && *p != 'e'; ++p)
        digits += *p >= '0' && *p <= '9';
    return digits > 16;
}

bool TXlsxExactNumbers::Add(lxw_worksheet* sheet, int row, int column, double value)
{
    // Rows before this one are in the data file by now (a new row flushes the previous one).
    if (m_cells.size() >= kCellsPerCopy && m_cells.front().Row < row && !CopyWrittenRows(sheet, row))
        return false;
    m_cells.push_back({row, column, value});
    return true;
}

bool TXlsxExactNumbers::Apply(lxw_worksheet* sheet)
{
    if (m_cells.empty() && !m_rewritten)
        return true;
    lxw_worksheet_write_single_row(sheet);
    if (!CopyWrittenRows(sheet, std::numeric_limits<long long>::max()) || std::fflush(m_rewritten) != 0)
        return false;
    // The workbook copies the sheet's rows from this file when it is assembled.
    std::fclose(sheet->optimize_tmpfile);
    sheet->optimize_tmpfile = m_rewritten;
    sheet->file = m_rewritten;
    m_rewritten = nullptr;
    return true;
}

bool TXlsxExactNumbers::CopyWrittenRows(lxw_worksheet* sheet, long long completeRows)
{
    std::FILE* written = sheet->optimize_tmpfile;
    if (!m_rewritten)
        m_rewritten = std::tmpfile();
    if (!written || !m_rewritten || std::fflush(written) != 0)
        return false;
    const long long end = ftello(written);
    if (end < m_copiedBytes || fseeko(written, m_copiedBytes, SEEK_SET) != 0)
        return false;
    size_t count = 0;
    while (count < m_cells.size() && m_cells[count].Row < completeRows)
        ++count;
    const bool copied = Rewrite(written, end - m_copiedBytes, count);
    // libxlsxwriter goes on appending where it left off.
    if (fseeko(written, end, SEEK_SET) != 0 || !copied)
        return false;
    m_copiedBytes = end;
    m_cells.erase(m_cells.begin(), m_cells.begin() + qsizetype(count));
    return true;
}

bool TXlsxExactNumbers::Rewrite(std::FILE* in, long long bytes, size_t cellCount)
{
    QByteArray pending; // read, not yet written, from `done` on
    qsizetype done = 0;
    size_t next = 0;
    TCellStart start = next < cellCount ? TCellStart(m_cells[next].Row, m_cells[next].Column) : TCellStart(0, 0);
    char chunk[1 << 16];
    for (;;) {
        if (next < cellCount) {
            const qsizetype cell = pending.indexOf(start.View(), done);
            const qsizetype value = cell < 0 ? -1 : pending.indexOf("<v>", cell);
            const qsizetype valueEnd = value < 0 ? -1 : pending.indexOf("</v>", value);
            if (valueEnd >= 0) {
                // The shortest text that reads back as the same double (the noted values are
                // finite: NaN and the infinities are written as text).
                char text[32];
                const char* textEnd = std::to_chars(text, text + sizeof text, m_cells[next].Value).ptr;
                if (!WriteAll(m_rewritten, pending.constData() + done, value + 3 - done)
                    || !WriteAll(m_rewritten, text, textEnd - text))
                    return false;
                done = valueEnd;
                if (++next < cellCount)
                    start = TCellStart(m_cells[next].Row, m_cells[next].Column);
                continue;
            }
            // Keep what may be the beginning of the cell; write the rest.
            const qsizetype keepFrom = bytes == 0 ? pending.size()
                                       : cell >= 0 ? cell
                                                   : qMax(done, pending.size() - (start.View().size() - 1));
            if (!WriteAll(m_rewritten, pending.constData() + done, keepFrom - done))
                return false;
            done = keepFrom;
        } else {
            if (!WriteAll(m_rewritten, pending.constData() + done, pending.size() - done))
                return false;
            done = pending.size();
        }
        if (bytes == 0)
            return next == cellCount;
        pending.remove(0, done);
        done = 0;
        const size_t read = std::fread(chunk, 1, size_t(qMin<long long>(bytes, sizeof chunk)), in);
        if (read == 0)
            return false;
        bytes -= qsizetype(read);
        pending.append(chunk, qsizetype(read));
    }
}
