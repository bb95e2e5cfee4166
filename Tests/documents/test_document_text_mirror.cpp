// The completion's copy of the query text, kept from the document's change reports: after every
// kind of edit it must equal a fresh read of the whole document.
#include "documents/DocumentTextMirror.h"

#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Selects from `from` to `to`. The first setPosition moves the anchor and the cursor together, and
// the second moves only the cursor, so a later insertText replaces the span and removeSelectedText
// deletes it.
void Select(QTextCursor& cursor, int from, int to)
{
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
}

} // namespace

TEST(DocumentTextMirror, FollowsEveryKindOfEditLikeAFreshRead)
{
    // Setting the text and clearing it go through the editor, while the other edits work on its
    // document through cursors.
    QPlainTextEdit editor;
    QTextDocument& document = *editor.document();
    TDocumentTextMirror mirror;
    // A no-break space, which the first edit and "paste lines" put into the text.
    const QString nbsp(QChar(0x00A0));
    // The edits run in order on one document, so each starts from the text the earlier ones left,
    // and each undo or redo acts on the edits before it. The name labels any failure through
    // SCOPED_TRACE.
    const struct {
        const char* name;
        std::function<void()> edit;
    } edits[] = {
        {"set plain text", [&] { editor.setPlainText(QStringLiteral("select a\nfrom t;\nselect 1") + nbsp + "x;\n"); }},
        {"type a key", [&] { QTextCursor c(&document); c.setPosition(3); c.insertText(QStringLiteral("x")); }},
        {"break a line", [&] { QTextCursor c(&document); c.setPosition(5); c.insertBlock(); }},
        {"join two lines", [&] { QTextCursor c(&document); c.setPosition(document.findBlockByNumber(1).position()); c.deletePreviousChar(); }},
        {"paste lines", [&] { QTextCursor c(&document); c.setPosition(2); c.insertText(QStringLiteral("p\r\nq\nr") + nbsp); }},
        {"replace a span over lines", [&] { QTextCursor c(&document); Select(c, 1, 12); c.insertText(QStringLiteral("Z")); }},
        {"undo", [&] { document.undo(); }},
        {"undo again", [&] { document.undo(); }},
        {"redo", [&] { document.redo(); }},
        {"replace all in one block", [&] {
             QTextCursor c(&document);
             // The edit block groups every replacement, so the single undo further down reverts
             // the whole replace-all at once.
             c.beginEditBlock();
             // After insertText, `found` sits at the end of the inserted "SELECT *", so the next
             // search starts past it and never meets the text it just wrote.
             for (QTextCursor found = document.find(QStringLiteral("select")); !found.isNull();
                  found = document.find(QStringLiteral("select"), found))
                 found.insertText(QStringLiteral("SELECT *"));
             c.endEditBlock();
         }},
        {"undo the replace all", [&] { document.undo(); }},
        {"change formats only", [&] {
             QTextCursor c(&document);
             // characterCount counts the final paragraph separator, so the end of the text is one
             // less. For "ab", characterCount is 3 and the selection is 0..2.
             Select(c, 0, document.characterCount() - 1);
             QTextCharFormat bold;
             bold.setFontWeight(QFont::Bold);
             // Only formats change here, so the text, and with it the mirror, must stay as it was.
             c.mergeCharFormat(bold);
         }},
        {"select all and replace", [&] { QTextCursor c(&document); Select(c, 0, document.characterCount() - 1); c.insertText(QStringLiteral("new;\nx")); }},
        {"delete everything", [&] { QTextCursor c(&document); Select(c, 0, document.characterCount() - 1); c.removeSelectedText(); }},
        {"clear", [&] { editor.clear(); }},
        {"type into the empty text", [&] { QTextCursor c(&document); c.insertText(QStringLiteral("a;b")); }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        e.edit();
        EXPECT_EQ(mirror.Text(&document), TDocumentTextMirror::ReadWhole(&document));
    }
}

TEST(DocumentTextMirror, RandomEditsAndUndoKeepTheCopyExact)
{
    QPlainTextEdit editor;
    QTextDocument& document = *editor.document();
    QString script;
    for (int i = 0; i < 200; ++i)
        script += QStringLiteral("select c%1 from t where s = 'a;b' -- x\n").arg(i);
    editor.setPlainText(script);
    TDocumentTextMirror mirror;
    // This call takes the mirror's starting copy before any random edit.
    mirror.Text(&document);
    // The fixed seed gives the same 300 steps on every run, so a step number reported by
    // SCOPED_TRACE can be replayed.
    QRandomGenerator random(7);
    const QString pieces[] = {QStringLiteral("x"), QStringLiteral(";\n"), QStringLiteral("\n\n"), QStringLiteral("'"),
                              QString(QChar(0x00A0)), QStringLiteral("abc\ndef")};
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        const int length = document.characterCount() - 1;
        QTextCursor c(&document);
        switch (random.bounded(4)) {
        case 0:
            c.setPosition(random.bounded(length + 1));
            c.insertText(pieces[random.bounded(int(std::size(pieces)))]);
            break;
        case 1: {
            const int from = random.bounded(length + 1);
            // The span runs up to 39 characters past `from`, clipped at the end. With length 100,
            // from 90 and a draw of 25, the selection is 90..100.
            Select(c, from, std::min(length, from + random.bounded(40)));
            c.removeSelectedText();
            break;
        }
        case 2:
            document.undo();
            break;
        default:
            document.redo();
            break;
        }
        // Read only now and then, so that several changes pile up between reads.
        if (step % 3 == 0) {
            // ASSERT ends the test at the first step whose copy differs, so the trace names that
            // step.
            ASSERT_EQ(mirror.Text(&document), TDocumentTextMirror::ReadWhole(&document));
        }
    }
    // Step 299 is never checked inside the loop, since 299 % 3 is 2, so this last comparison
    // covers it.
    EXPECT_EQ(mirror.Text(&document), TDocumentTextMirror::ReadWhole(&document));
}

// One mirror serves two documents. Each call returns the text of the document it is given, and
// after an edit to the first document, returning to it gives its current text.
TEST(DocumentTextMirror, AnotherDocumentIsReadAfresh)
{
    QTextDocument first(QStringLiteral("one"));
    QTextDocument second(QStringLiteral("two"));
    TDocumentTextMirror mirror;
    EXPECT_EQ(mirror.Text(&first), QStringLiteral("one"));
    EXPECT_EQ(mirror.Text(&second), QStringLiteral("two"));
    // The temporary cursor starts at position 0, so "x" goes in before "one".
    QTextCursor(&first).insertText(QStringLiteral("x"));
    EXPECT_EQ(mirror.Text(&first), QStringLiteral("xone"));
}
