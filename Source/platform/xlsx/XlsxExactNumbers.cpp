#include "platform/xlsx/XlsxExactNumbers.h"

#include "Common/ExactValue.h"

#include <xlsxwriter.h>

#include <charconv>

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

void TXlsxExactNumbers::Add(int row, int column, double value)
{
    char cell[16];
    lxw_rowcol_to_cell(cell, lxw_row_t(row), lxw_col_t(column));
    m_cells.push_back({QByteArrayLiteral("<c r=\"") + cell + '"', ExactDoubleText(value).toLatin1()});
}

bool TXlsxExactNumbers::Apply(lxw_worksheet* sheet)
{
    lxw_worksheet_write_single_row(sheet);
    std::FILE* written = sheet->optimize_tmpfile;
    std::FILE* patched = std::tmpfile();
    if (!written || !patched || std::fflush(written) != 0) {
        if (patched)
            std::fclose(patched);
        return false;
    }
    std::rewind(written);
    if (!Rewrite(written, patched) || std::fflush(patched) != 0) {
        std::fclose(patched);
        return false;
    }
    // The workbook copies the sheet's rows from this file when it is assembled.
    std::fclose(written);
    sheet->optimize_tmpfile = patched;
    sheet->file = patched;
    return true;
}

bool TXlsxExactNumbers::Rewrite(std::FILE* in, std::FILE* out) const
{
    QByteArray pending; // read, not yet written
    size_t next = 0;
    bool atEnd = false;
    const auto write = [&](qsizetype bytes) {
        return bytes == 0 || std::fwrite(pending.constData(), 1, size_t(bytes), out) == size_t(bytes);
    };
    for (;;) {
        if (next < m_cells.size()) {
            const TCell& cell = m_cells[next];
            const qsizetype start = pending.indexOf(cell.Start);
            const qsizetype value = start < 0 ? -1 : pending.indexOf("<v>", start);
            const qsizetype valueEnd = value < 0 ? -1 : pending.indexOf("</v>", value);
            if (valueEnd >= 0) {
                if (!write(value + 3) || std::fwrite(cell.Text.constData(), 1, size_t(cell.Text.size()), out)
                                             != size_t(cell.Text.size()))
                    return false;
                pending.remove(0, valueEnd);
                ++next;
                continue;
            }
            // Keep what may be the beginning of the cell; write the rest.
            const qsizetype keep = atEnd       ? 0
                                   : start >= 0 ? pending.size() - start
                                                : qMin(pending.size(), cell.Start.size() - 1);
            if (!write(pending.size() - keep))
                return false;
            pending.remove(0, pending.size() - keep);
        } else {
            if (!write(pending.size()))
                return false;
            pending.clear();
        }
        if (atEnd)
            return next == m_cells.size();
        char chunk[1 << 16];
        const size_t read = std::fread(chunk, 1, sizeof chunk, in);
        if (read == 0) {
            if (std::ferror(in))
                return false;
            atEnd = true;
        }
        pending.append(chunk, qsizetype(read));
    }
}
