#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The parameter table of a query document: one row per distinct marker name found in the SQL
// (letter case ignored), in the order of first occurrence, with the value that replaces the
// marker when the SQL is prepared. The markers are the brackets of the settings
// (QueryParamStartChar + name + QueryParamEndChar).
struct TQueryParam {
    QString ParamName;
    QString ParamValue;
};

class TQueryParamTable {
public:
    // Closed until the first detection; afterwards always open.
    bool Active() const { return m_active; }
    // Re-creates the table empty and open.
    void CreateDataSet();
    void Close();

    int RecordCount() const { return int(m_rows.size()); }
    const QList<TQueryParam>& Rows() const { return m_rows; }
    void SetValue(int row, const QString& value) { m_rows[row].ParamValue = value; }
    // The current row (0-based; 0 also when the table is empty).
    int RecNo() const { return m_recNo; }
    void First() { m_recNo = 0; }
    // The row whose name equals `name` without regard to letter case, or -1.
    int IndexOfName(const QString& name) const;

    // Re-creates the table from the markers of `text`. With an empty text or marker bracket
    // the table stays open and empty.
    void Detect(const QString& text);
    // `text` with every marker replaced by its row's value, verbatim. A row counts only when
    // its marker occurs in the text spelt exactly; then every spelling of it is replaced.
    // A used marker without a value raises "パラメータ: %s を指定してください。" and leaves
    // the table on that row. A closed table returns the text unchanged.
    QString Apply(const QString& text);

    // The rows as the comma text of "name=value" items (empty for an empty table).
    QString ValuesCommaText() const;
    // Gives each row the value of the first item of `commaText` named like it.
    void RestoreValues(const QString& commaText);
    // Gives each row the value of the first of `earlier` with its name and a value (values typed
    // before a re-detection survive it; an empty one leaves the row's value alone).
    void MergeValues(const QList<TQueryParam>& earlier);

private:
    QList<TQueryParam> m_rows;
    int m_recNo = 0;
    bool m_active = false;
};

// Text with every regular-expression meta character escaped.
QString EscapeRegExprChars(const QString& text);
// The comma text of a string list: items joined by ",", an item in double quotes (inner quotes
// doubled) when it is empty or holds a blank, control character, comma or quote.
QString ToCommaText(const QStringList& items);
// Reads a comma text back into its items.
QStringList FromCommaText(const QString& text);
