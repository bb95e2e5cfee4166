#pragma once
#include <QChar>
#include <QString>

#include <cstdint>
#include <memory>

// Between SQL text and program code that builds the same SQL in a string variable: a builder
// writes one statement per SQL line in its language, the extractor reads the quoted fragments
// back out of such code.

class TCodeBuilder {
public:
    virtual ~TCodeBuilder() = default;
    // The code for the SQL's lines (split at CR LF, CR or LF), each code line ending CR LF.
    // Every line goes into a string literal escaped as its language needs.
    virtual QString Build(const QString& sql) const = 0;
};

class TVBCodeBuilder : public TCodeBuilder {
public:
    QString Build(const QString& sql) const override;
};

class TCSharpCodeBuilder : public TCodeBuilder {
public:
    QString Build(const QString& sql) const override;
};

class TJavaCodeBuilder : public TCodeBuilder {
public:
    QString Build(const QString& sql) const override;
};

class TPascalCodeBuilder : public TCodeBuilder {
public:
    QString Build(const QString& sql) const override;
};

class TCCodeBuilder : public TCodeBuilder {
public:
    QString Build(const QString& sql) const override;
};

class TPHPCodeBuilder : public TCodeBuilder {
public:
    QString Build(const QString& sql) const override;
};

class TVBCodeUseStringBuilderBuilder : public TCodeBuilder {
public:
    QString Build(const QString& sql) const override;
};

class TCSharpCodeUseStringBuilderBuilder : public TCodeBuilder {
public:
    QString Build(const QString& sql) const override;
};

class TJavaCodeUseStringBufferBuilder : public TCodeBuilder {
public:
    QString Build(const QString& sql) const override;
};

// The builder of a style: 0 VB, 1 C#, 2 Java, 3 Pascal, 4 C, 5 PHP, 6 VB StringBuilder,
// 7 C# StringBuilder, 8 Java StringBuffer; none above 8.
std::unique_ptr<TCodeBuilder> CreateCodeBuilder(std::uint8_t index);

class TSQLExtractor {
public:
    virtual ~TSQLExtractor() = default;
    // The fragments between `quote` characters, each on one line of code, in order, each
    // followed by CR LF. A fragment's escapes are read back: a doubled quote, and for code in
    // a language with backslash escapes (its statements end with ";") the backslash escapes the
    // builders write; the "\r" and "\n" escapes that end a built line are dropped.
    virtual QString Extract(const QString& code, QChar quote) const;
};
