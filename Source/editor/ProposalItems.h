#pragma once
// The candidates of the completion pop-up and their kinds.
#include <QColor>
#include <QString>

#include <vector>

enum TProposalKind : quint8 {
    pkKeyword = 0,
    pkSchema = 1,
    pkTable = 2,
    pkView = 3,
    pkProc = 4, // a kind of its own, though no list offers procedures
    pkSynonym = 5,
    pkAlias = 6,
    pkColumn = 7,
};

// "Keyword" ... "Column"; "UnKnown" for a value outside the kinds.
QString ProposalKindToStr(quint8 kind);
// The colour of a kind's "Type" cell; invalid (the window-text colour) for a value outside them.
QColor ProposalKindColor(quint8 kind);

struct TProposalItem {
    QString Owner; // a table's schema; empty for other kinds
    TProposalKind Kind = pkKeyword;
    QString Name;   // shown and inserted
    QString Detail; // the qualified name or source text
};

// Candidates in the order they were loaded.
class TProposalItemList {
public:
    int Count() const { return int(m_items.size()); }
    const TProposalItem& Items(int index) const { return m_items[size_t(index)]; }
    void Add(TProposalItem item) { m_items.push_back(std::move(item)); }
    void Clear() { m_items.clear(); }
    // The first item whose name equals the text, letter case ignored; -1 when none.
    int IndexOfName(const QString& text) const;

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<TProposalItem> m_items;
};

// A row of the completion list: its own copy of the candidate's four values.
struct TProposalListViewItem {
    QString Owner;
    quint8 Kind = 0;
    QString Name;
    QString Detail;

    QString CellText(int column) const;
    QColor CellColor(int column) const;
};
