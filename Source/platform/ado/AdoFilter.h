#pragma once
#include "platform/ado/AdoField.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

// The filter expression of a dataset, in ADO's filter syntax, parsed and evaluated by the layer:
//
//   condition   := name op value | name IS [NOT] NULL | '(' expression ')'
//   expression  := condition { AND condition } { OR ... }      (AND binds tighter than OR)
//   op          := = | <> | != | < | > | <= | >= | LIKE
//   name        := identifier | '[' any text, "]]" for "]" ']'
//   value       := 'text, '' for a quote' | #date# | number | TRUE | FALSE | NULL
//
// Text compares without regard to letter case; LIKE takes "%" and "*" for any run of
// characters; a number field compares numerically (a decimal held as text digit by digit, so
// that values beyond a double's precision stay apart), a date field by its date and time. A NULL
// field satisfies only IS NULL ("= NULL" is read as IS NULL, "<> NULL" as IS NOT NULL).
// Compiling checks the syntax, the field names and that every value fits its field's kind, so
// an invalid filter raises EVgError before anything is changed.

class TAdoFilter {
public:
    // Reads a row's value of a field (null QVariant for NULL) by the field's column index.
    using TValueReader = std::function<QVariant(int column)>;

    // An empty (or blank) text gives the filter that keeps every row. Raises EVgError.
    static TAdoFilter Compile(const QString& text, const std::vector<TAdoFieldDef>& fields);

    bool IsEmpty() const { return !m_root; }
    bool Matches(const TValueReader& row) const;

    struct TNode;

private:
    std::shared_ptr<const TNode> m_root;
};

// Building and trimming filter texts the way the result pane's filter commands do. They read
// the text with the filter's own tokenizer, so quotes, brackets and parentheses are respected
// and a text that is still being typed is handled too.
namespace AdoFilterText {

// The name as the filter reads it: bracketed unless it is a plain identifier.
QString Name(const QString& fieldName);
// A value literal for a field of that class: text and dates quoted ('' for '), numbers and
// booleans as they are.
QString Literal(const QString& valueText, TAdoFieldClass fieldClass);
// The value text of a literal that the filter reads back as exactly the stored `value`: the
// shown text where it already does, else the value in full (floating point in its shortest
// exact form, a time or timestamp with its milliseconds).
QString ExactValueText(const QVariant& value, const QString& shownText, TAdoFieldClass fieldClass);
// "name = literal", or "name IS NULL" when the value is NULL.
QString Condition(const QString& fieldName, TAdoFieldClass fieldClass, bool isNull, const QString& valueText);
// Joins a condition to a filter with " AND "; a filter with an OR at its top level is put in
// parentheses first so that the new condition narrows all of it.
QString AppendCondition(const QString& filter, const QString& condition);
// The text before the last top-level " AND " joiner (letter case ignored), trimmed; false when
// the text has no such joiner (an AND inside quotes, brackets or a name does not count).
bool RemoveLastCondition(const QString& filter, QString& remaining);

} // namespace AdoFilterText
