#pragma once
// A copy of a text document's whole text, kept up to date from the document's own change
// reports, so that reading a long script after a key costs the key and not the script.
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

class QTextDocument;

class TDocumentTextMirror {
public:
    TDocumentTextMirror() = default;
    TDocumentTextMirror(const TDocumentTextMirror&) = delete;
    TDocumentTextMirror& operator=(const TDocumentTextMirror&) = delete;
    ~TDocumentTextMirror();

    // The document's raw text with line breaks as "\n" (no-break spaces kept), the same as a
    // fresh read of the whole document gives.
    const QString& Text(const QTextDocument* document);

    // The same text read out of the whole document, with no copy kept.
    static QString ReadWhole(const QTextDocument* document);

private:
    void Follow(const QTextDocument* document);
    void Apply(int position, int charsRemoved, int charsAdded);

    QPointer<const QTextDocument> m_document;
    QMetaObject::Connection m_watch;
    QString m_text;
    bool m_stale = true;
};
