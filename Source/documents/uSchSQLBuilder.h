#pragma once
// Assembles one SELECT statement from lists of fields, tables, conditions and sort entries.
// Names and condition texts are joined as given: the builder knows nothing of any database.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QList>
#include <cstdint>
#include <functional>

enum TSchSimpleSQLBuilderError : std::uint8_t { sbecOK = 0, sbecNoFields = 1, sbecNoTables = 2 };
enum TSchSimpleSQLBuilderLanguage { sblaEnglish, sblaHungarian };

struct TSchFieldDef {
    QString Name;
    std::uint8_t Aggregate = 0; // 0 none, 1 COUNT, 2 SUM, 3 MAX, 4 MIN, 5 AVG
    QString Alias;
};

struct TSchTableDef {
    QString Name;
    QString Alias;
};

struct TSchOrderByDef {
    QString Name;
    bool Descending = false;
};

class TSchSQLBuilder : public QObject {
    Q_OBJECT
public:
    using TOnError = std::function<void(TSchSQLBuilder* sender, TSchSimpleSQLBuilderError errorCode,
                                        const QString& errMessage)>;

    explicit TSchSQLBuilder(QObject* owner = nullptr);

    TOnError OnError;
    bool Distinct = false;
    bool UseTableAlias = false;
    bool UseFieldAlias = false;
    bool UseGenFieldAlias = false;
    TSchSimpleSQLBuilderLanguage Language = sblaEnglish;

    QString About() const;
    void SetAbout(const QString&) {}

    int AddField(const QString& name, std::uint8_t aggregate, const QString& alias);
    int AddTable(const QString& name, const QString& alias);
    int AddCondition(const QString& text, int connector);
    int AddOrderBy(const QString& name, bool descending);
    void Clear();
    bool Build();

    const QList<TSchFieldDef>& FieldList() const { return m_fieldList; }
    const QList<TSchTableDef>& TableList() const { return m_tableList; }
    // No operation of the system fills the plain WHERE list; Build still writes whatever it holds.
    QStringList& WhereList() { return m_whereList; }
    const QStringList& ConditionList() const { return m_conditionList; }
    const QList<TSchOrderByDef>& OrderByList() const { return m_orderByList; }
    const QStringList& SQLLines() const { return m_sqlLines; }
    const QStringList& GroupByList() const { return m_groupByList; }

private:
    int IndexOfTable(const QString& name) const;
    QString ReplaceTableAliases(const QString& text) const;
    QString FieldAliasClause(int index) const;
    QString GeneratedAlias(const TSchFieldDef& field) const;
    void ReportStatus(TSchSimpleSQLBuilderError code);

    QList<TSchFieldDef> m_fieldList;
    QList<TSchTableDef> m_tableList;
    QStringList m_whereList;
    QStringList m_conditionList;
    QList<TSchOrderByDef> m_orderByList;
    QStringList m_sqlLines;
    QStringList m_groupByList;
};
