#pragma once
#include <QByteArray>
#include <cstdio>
#include <vector>

struct lxw_worksheet;

// libxlsxwriter writes a number with 16 significant digits ("%.16G"): a double that needs 17
// (0.30000000000000004) would come back as another one (0.3). Such cells are noted as they are
// written and given the shortest text that reads back as the same double: the rows already in
// the worksheet's data file (constant-memory mode) are copied into a second file with those
// values replaced, a batch at a time, so that the notes stay few however many cells need it.
class TXlsxExactNumbers {
public:
    ~TXlsxExactNumbers();
    // The number's 16-digit text reads back as another double.
    static bool NeedsExactText(double value);
    // Cells are noted in the order they are written (row by row, left to right), after
    // libxlsxwriter has taken the cell. False when the data file could not be rewritten.
    bool Add(lxw_worksheet* sheet, int row, int column, double value);
    // Flushes the sheet's last row, rewrites the rest of its data file and hands the sheet the
    // rewritten file. False when the file could not be rewritten.
    bool Apply(lxw_worksheet* sheet);

private:
    struct TCell {
        int Row;
        int Column;
        double Value;
    };
    // Copies the data file from where the last copy ended to its end, rewriting the noted cells
    // of rows before `completeRows` (the rows libxlsxwriter has written out).
    bool CopyWrittenRows(lxw_worksheet* sheet, long long completeRows);
    bool Rewrite(std::FILE* in, long long bytes, size_t cellCount);

    std::vector<TCell> m_cells;
    std::FILE* m_rewritten = nullptr;
    long long m_copiedBytes = 0;
};
