#pragma once
// The statements of a query document's text as the completion splits it: positions count
// UTF-16 units of the editor's whole text from 1, a line break counting one.
#include <QString>
#include <QStringView>

#include <vector>

struct TStatementItem {
    int StartPos = 0; // the statement's first character
    int EndPos = 0;   // its ";", or the text's last character for the final statement
    QStringView SQL;  // the characters from StartPos to EndPos, in the list's copy of the text
};

class TStatementItemList {
public:
    int Count() const { return int(m_items.size()); }
    const TStatementItem& Items(int index) const { return m_items[size_t(index)]; }
    void Clear()
    {
        m_items.clear();
        m_text.clear();
    }

    // Replaces the list by the statements of the text, cut at the ";" that stand outside
    // strings, quoted names and comments.
    void Split(const QString& text);

private:
    std::vector<TStatementItem> m_items;
    QString m_text; // the list's own copy of the text split last, which the items' texts point into
};
