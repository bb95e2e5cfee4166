#pragma once
#include "Common/ExactValue.h"
#include "platform/ado/AdoTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

// A field of a dataset: its definition (name, type, size) and the value of the dataset's
// current record. Fields belong to their dataset and stay valid until it closes.
//
// Text forms: AsString is the value as text (empty for NULL; "True"/"False" for booleans;
// numbers in plain C form; dates as "yyyy/MM/dd HH:mm:ss", the time left out at midnight, a time
// of day as "HH:mm:ss"; memo contents; a BLOB's bytes one character per byte). DisplayText is
// the same text that grids and exports show. The native SQLite provider returns each value by
// its storage class, so a date stored as text stays exactly as stored.

class TAdoDataSet;

// What a driver's reading of a column leaves out of the values stored, so that a value read may
// stand for more than one stored value. The SQLite ODBC driver keeps every value as SQLite's
// text of it, a BLOB as "X'…'"; psqlODBC drops a date's era (AdoDateEra).
enum class TAdoReadLoss : uint8_t {
    None,
    BlobsAsText,  // a text "X'…'" may be that text or a BLOB
    RealDigits,   // the same, and reals come to 15 significant digits (a column of numbers)
    StorageClass, // every value comes as text: 1, 1.0, '1' and X'31' look alike (no declared type)
    Era,          // a date comes without its era: 0044-03-15 may be 44 BC or AD 44
};

struct TAdoFieldDef {
    QString Name;
    TAdoFieldType DataType = TAdoFieldType::Unknown;
    int Size = 0;        // characters or bytes for text and binary types, 0 when unbounded
    int Precision = 0;
    int Scale = 0;
    bool Nullable = true;
    QString DeclaredType; // the driver's type name (ODBC TYPE_NAME, SQLite declared type)
    bool Instants = false; // a timestamp with time zone: its values are instants, exact only with their offset
    TAdoReadLoss ReadLoss = TAdoReadLoss::None;
};

// A value of a field of instants that came without its offset from UTC: a wall clock the
// session's zone shows twice (the hour repeated when summer time ends), or any wall clock of a
// zone not known here. It names no one instant.
bool AdoIsInstantWithoutOffset(const TAdoFieldDef& def, const TExactValue& value);

class TAdoField {
public:
    TAdoField(TAdoDataSet* dataSet, int index, TAdoFieldDef def)
        : m_dataSet(dataSet), m_index(index), m_def(std::move(def)) {}

    TAdoDataSet* DataSet() const { return m_dataSet; }
    int Index() const { return m_index; }
    const TAdoFieldDef& Def() const { return m_def; }
    const QString& FieldName() const { return m_def.Name; }
    TAdoFieldType DataType() const { return m_def.DataType; }
    TAdoFieldClass TypeClass() const { return AdoFieldClassOf(m_def.DataType); }
    int Size() const { return m_def.Size; }
    bool IsBlob() const { return TypeClass() == TAdoFieldClass::Blob || TypeClass() == TAdoFieldClass::Memo; }

    // Values of the current record. Reading with no current record raises EVgError.
    bool IsNull() const;
    // A NULL that stands for a value the driver could not give.
    bool IsUnreadable() const;
    QString AsString() const;
    QString DisplayText() const;
    qint64 AsLargeInt() const;   // text is converted; NULL gives 0
    double AsFloat() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const; // invalid when NULL or not a date
    // The raw bytes: a BLOB's bytes, text as UTF-8, other values as their text in UTF-8.
    QByteArray AsBytes() const;
    // The value as a variant (null QVariant for NULL): qint64, double, bool, QDateTime, QString,
    // QByteArray by kind.
    QVariant Value() const;
    // The value without loss, for what leaves the program (Common/ExactValue.h).
    TExactValue ExactValue() const;

private:
    TAdoDataSet* m_dataSet;
    int m_index;
    TAdoFieldDef m_def;
};
