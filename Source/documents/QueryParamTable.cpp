/*
 * Holds the query parameters as an ordered list of name and value rows, together with a current
 * row index m_recNo. Detect rebuilds the rows from the markers in a text. RestoreValues and
 * MergeValues copy values in by name, ignoring letter case. Apply replaces the markers in a text
 * with the values. ValuesCommaText, together with ToCommaText and FromCommaText, turns the values
 * into one string and back. When Apply throws, m_recNo stays on the row whose value is missing.
 */
#include "documents/QueryParamTable.h"

#include "Common/VgError.h"
#include "core/AppOption.h"
#include "core/AppUtils.h"

#include <QRegularExpression>

// Starts an empty, active table; Detect calls it, so each detection forgets every earlier row and
// value.
void TQueryParamTable::CreateDataSet()
{
    m_rows.clear();
    m_recNo = 0;
    m_active = true;
}

// Unlike CreateDataSet, it leaves the table inactive, and Apply then returns the text unchanged.
void TQueryParamTable::Close()
{
    m_rows.clear();
    m_recNo = 0;
    m_active = false;
}

int TQueryParamTable::IndexOfName(const QString& name) const
{
    // Names match ignoring letter case, and the first matching row wins.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].ParamName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TQueryParamTable::Detect(const QString& text)
{
    CreateDataSet();
    const QString prefix = ApplicationOption.QueryParamStartChar;
    const QString suffix = ApplicationOption.QueryParamEndChar;
    // With no text, or with either marker setting empty, the table stays active and empty.
    if (text.isEmpty() || prefix.isEmpty() || suffix.isEmpty())
        return;
    // The prefix, then one or more characters that belong to neither bracket (line breaks
    // included), then the suffix.
    const QRegularExpression marker(QStringLiteral("(%1[^%2%3]+%4)")
                                        .arg(EscapeRegExprChars(prefix), EscapeRegExprChars(suffix),
                                             EscapeRegExprChars(prefix), EscapeRegExprChars(suffix)));
    for (auto it = marker.globalMatch(text); it.hasNext();) {
        const QString name = StripParamName(it.next().captured(1));
        // A name found again, in any letter case, adds no row. The first spelling stays, and rows
        // keep the order in which names first appear.
        if (IndexOfName(name) < 0)
            m_rows.append({name, QString()});
    }
    First();
}

QString TQueryParamTable::Apply(const QString& text)
{
    QString result = text;
    if (!m_active)
        return result;
    // The loop runs on m_recNo itself, so a throw leaves the current row on the parameter that
    // lacks its value.
    for (m_recNo = 0; m_recNo < m_rows.size(); ++m_recNo) {
        const TQueryParam& row = m_rows[m_recNo];
        const QString marker = MakeParamName(row.ParamName);
        // A parameter whose marker is not in the text needs no value; an empty value is an error
        // only for markers the text uses.
        if (!result.contains(marker, Qt::CaseSensitive))
            continue;
        if (row.ParamValue.isEmpty())
            throw EVgError(QStringLiteral("パラメータ: %1 を指定してください。").arg(marker));
        result.replace(marker, row.ParamValue, Qt::CaseInsensitive);
    }
    First();
    return result;
}

QString TQueryParamTable::ValuesCommaText() const
{
    QStringList items;
    for (const TQueryParam& row : m_rows)
        items << row.ParamName + u'=' + row.ParamValue;
    return ToCommaText(items);
}

void TQueryParamTable::RestoreValues(const QString& commaText)
{
    if (commaText.isEmpty())
        return;
    const QStringList items = FromCommaText(commaText);
    // Looked up from the row's side, so that a name holding "=" still finds its own item.
    for (TQueryParam& row : m_rows) {
        const QString key = row.ParamName + u'=';
        for (const QString& item : items) {
            // The first item that starts with the row's name and "=" sets the value, and the rest
            // of the item, including any "=", is the value. For row a, the item a=x=y gives x=y.
            // Rows with no matching item keep their value.
            if (item.startsWith(key, Qt::CaseInsensitive)) {
                row.ParamValue = item.mid(key.size());
                break;
            }
        }
    }
    First();
}

void TQueryParamTable::MergeValues(const QList<TQueryParam>& earlier)
{
    for (TQueryParam& row : m_rows) {
        for (const TQueryParam& old : earlier) {
            // A cell left empty (a re-detection empties every cell) is no value to keep.
            if (old.ParamValue.isEmpty())
                continue;
            // The first earlier row that has a value and the same name, ignoring case, gives its
            // value; rows with no such match keep theirs.
            if (old.ParamName.compare(row.ParamName, Qt::CaseInsensitive) == 0) {
                row.ParamValue = old.ParamValue;
                break;
            }
        }
    }
    First();
}

QString EscapeRegExprChars(const QString& text)
{
    return QRegularExpression::escape(text);
}

QString ToCommaText(const QStringList& items)
{
    QStringList parts;
    for (const QString& item : items) {
        // An item is quoted when it is empty or holds a comma, a double quote, a space or a
        // control character, and quotes inside it are doubled. For example, x"y becomes "x""y" and
        // an empty item becomes "".
        bool quote = item.isEmpty();
        for (const QChar c : item)
            quote = quote || c.unicode() <= u' ' || c == u',' || c == u'"';
        if (quote) {
            QString quoted = item;
            quoted.replace(u'"', QStringLiteral("\"\""));
            parts << u'"' + quoted + u'"';
        } else {
            parts << item;
        }
    }
    return parts.join(u',');
}

QStringList FromCommaText(const QString& text)
{
    QStringList items;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        QString item;
        // A quoted item ends at a lone quote; a doubled quote stands for one quote character.
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            // Text after the closing quote, up to the next comma, is skipped, so "a"b,c yields a
            // and c.
            while (i < n && text[i] != u',')
                ++i;
        } else {
            // An unquoted item runs to the next comma or to the end, with its spaces kept.
            const int comma = text.indexOf(u',', i);
            const int end = comma < 0 ? n : comma;
            item = text.mid(i, end - i);
            i = end;
        }
        items << item;
        if (i < n && text[i] == u',') {
            ++i;
            // For example, a,"b,c", gives a, then b,c, then an empty item, while empty text gives
            // no items at all.
            if (i == n)
                items << QString(); // a trailing comma ends with an empty item
        }
    }
    return items;
}
