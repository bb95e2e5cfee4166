#pragma once
#include <QByteArray>
#include <cstdio>
#include <vector>

struct lxw_worksheet;

// libxlsxwriter writes a number with 16 significant digits ("%.16G"): a double that needs 17
// (0.30000000000000004) would come back as another one (0.3). Such cells are noted as they are
// written and given the shortest text that reads back as the same double once every row is in
// the worksheet's data file (constant-memory mode), before the workbook is assembled.
class TXlsxExactNumbers {
public:
    // The number's 16-digit text reads back as another double.
    static bool NeedsExactText(double value);
    // Cells are noted in the order they are written (row by row, left to right).
    void Add(int row, int column, double value);
    bool IsEmpty() const { return m_cells.empty(); }
    // Flushes the sheet's last row and rewrites the noted cells' values in its data file.
    // False when the file could not be rewritten.
    bool Apply(lxw_worksheet* sheet);

private:
    struct TCell {
        QByteArray Start; // <c r="B2"
        QByteArray Text;
    };
    bool Rewrite(std::FILE* in, std::FILE* out) const;
    std::vector<TCell> m_cells;
};
