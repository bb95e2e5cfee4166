#include "documents/DocumentTextMirror.h"

#include <QTextCursor>
#include <QTextDocument>

TDocumentTextMirror::~TDocumentTextMirror()
{
    QObject::disconnect(m_watch);
}

QString TDocumentTextMirror::ReadWhole(const QTextDocument* document)
{
    // toPlainText would turn no-break spaces into blanks, changing the file on save.
    QString text = document->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

const QString& TDocumentTextMirror::Text(const QTextDocument* document)
{
    if (document != m_document)
        Follow(document);
    if (m_stale) {
        m_text = document ? ReadWhole(document) : QString();
        m_stale = false;
    }
    return m_text;
}

void TDocumentTextMirror::Follow(const QTextDocument* document)
{
    QObject::disconnect(m_watch);
    m_document = document;
    m_stale = true;
    m_text.clear();
    if (document)
        m_watch = QObject::connect(document, &QTextDocument::contentsChange, document,
                                   [this](int position, int removed, int added) { Apply(position, removed, added); });
}

void TDocumentTextMirror::Apply(int position, int charsRemoved, int charsAdded)
{
    if (m_stale)
        return;
    // The copy holds no final block separator; a change said to reach past the text (a whole
    // document replaced reports one character too many) is read afresh instead of guessed at.
    const qsizetype length = m_document->characterCount() - 1;
    if (position < 0 || charsRemoved < 0 || charsAdded < 0 || position + qsizetype(charsRemoved) > m_text.size()
        || m_text.size() - charsRemoved + charsAdded != length) {
        m_stale = true;
        m_text.clear();
        return;
    }
    QTextCursor cursor(const_cast<QTextDocument*>(m_document.data()));
    cursor.setPosition(position);
    cursor.setPosition(position + charsAdded, QTextCursor::KeepAnchor);
    QString added = cursor.selectedText();
    added.replace(QChar::ParagraphSeparator, u'\n');
    // A change of formats alone reports its characters as removed and added again.
    if (charsRemoved == charsAdded && QStringView(m_text).mid(position, charsRemoved) == added)
        return;
    m_text.replace(position, charsRemoved, added);
}
