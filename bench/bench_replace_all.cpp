// Replace All without confirmation of 50,000 hits in a 5 MB SQL script through the query
// document's Replace command (replace dialog answered "すべて置換"), side by side in one run with
// a bare QPlainTextEdit doing the same (QTextDocument::find and insertText in one edit block)
// and with sed on the script as a file.
#include "BenchSupport.h"
#include "documents/QueryContentFormM.h"
#include "core/HistoryComboBox.h"
#include "editor/EditorReplaceFormM.h"
#include "editor/EditorSearchFormM.h"
#include "editor/VgEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <memory>

namespace {

// Each statement holds "old_name" exactly once, so a complete replacement leaves exactly this many
// "new_name" in the text.
constexpr int kHits = 50'000;

// Built once on first call and shared by all three benchmarks, so each replaces in the same text.
const BenchSupport::Script& Script()
{
    // About 100 bytes a statement with one hit each: 50,000 statements make 5 MB.
    static const BenchSupport::Script script = [] {
        static const char* const statements[] = {
            "SELECT c.顧客ID, c.氏名, c.old_name FROM 顧客 c WHERE c.更新日 >= '2026-01-01'; -- %1\n",
        };
        BenchSupport::Script s;
        for (int i = 0; i < kHits; ++i)
            s.text += QString::fromUtf8(statements[0]).arg(i);
        s.statements = kHits;
        // The text is not all ASCII, so its UTF-8 byte count differs from its character count;
        // this byte count is the size every MB/s figure is reported against.
        s.utf8Bytes = s.text.toUtf8().size();
        return s;
    }();
    return script;
}

// Counts non-overlapping occurrences; it checks the result outside the timed part.
int Count(const QString& text, const QString& what) { return int(text.count(what)); }

void BM_QueryDocumentReplaceAll(benchmark::State& state)
{
    TEditorSearchForm searchForm;
    TEditorReplaceForm replaceForm;
    // The stack forms are published through these globals for the whole benchmark and cleared at
    // the end, so the globals never point at destroyed forms.
    EditorSearchForm = &searchForm;
    EditorReplaceForm = &replaceForm;
    std::unique_ptr<TQueryContentForm> form(TContentForm::Create<TQueryContentForm>(nullptr));
    for (auto _ : state) {
        state.PauseTiming();
        form->SetSQLText(Script().text);
        QTextCursor start = form->ActiveEditor()->textCursor();
        // Every iteration restores the full script and puts the caret at position 0, so each run
        // starts from the same place.
        start.setPosition(0);
        form->ActiveEditor()->setTextCursor(start);
        // A zero-delay timer runs only once an event loop turns, which here happens inside
        // Replace: it fills the dialog and clicks Replace All with confirmation off.
        QTimer::singleShot(0, &replaceForm, [&] {
            replaceForm.SearchStringCombo->setEditText(QStringLiteral("old_name"));
            replaceForm.ReplaceStringCombo->setEditText(QStringLiteral("new_name"));
            replaceForm.ConfirmReplaceCheck->setChecked(false);
            replaceForm.ReplaceAllButton->click();
        });
        state.ResumeTiming();
        // Only this call is timed.
        form->Replace();
        state.PauseTiming();
        if (Count(form->ActiveEditor()->toPlainText(), QStringLiteral("new_name")) != kHits)
            state.SkipWithError("not every hit was replaced");
        state.ResumeTiming();
    }
    BenchSupport::ReportMegabytesPerSecond(state, Script().utf8Bytes);
    EditorSearchForm = nullptr;
    EditorReplaceForm = nullptr;
}

void BM_BarePlainTextEditReplaceAll(benchmark::State& state)
{
    QPlainTextEdit edit;
    for (auto _ : state) {
        state.PauseTiming();
        edit.setPlainText(Script().text);
        state.ResumeTiming();
        QTextDocument* doc = edit.document();
        QTextCursor block(doc);
        // One edit block groups all 50,000 insertions into a single change.
        block.beginEditBlock();
        QTextCursor hit = doc->find(QStringLiteral("old_name"), 0);
        while (!hit.isNull()) {
            hit.insertText(QStringLiteral("new_name"));
            // The search restarts after the text just inserted; "new_name" does not contain
            // "old_name", so the loop always ends.
            hit = doc->find(QStringLiteral("old_name"), hit);
        }
        block.endEditBlock();
        state.PauseTiming();
        if (Count(edit.toPlainText(), QStringLiteral("new_name")) != kHits)
            state.SkipWithError("not every hit was replaced");
        state.ResumeTiming();
    }
    BenchSupport::ReportMegabytesPerSecond(state, Script().utf8Bytes);
}

void BM_SedReplaceAll(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("script.sql"));
    const QString out = dir.filePath(QStringLiteral("out.sql"));
    {
        QFile file(in);
        file.open(QIODevice::WriteOnly);
        // The file is written once; each sed run reads it and overwrites out.sql, process start
        // included.
        file.write(Script().text.toUtf8());
    }
    for (auto _ : state) {
        QProcess sed;
        sed.setStandardOutputFile(out);
        sed.start(QStringLiteral("sed"), {QStringLiteral("s/old_name/new_name/g"), in});
        if (!sed.waitForFinished(-1) || sed.exitCode() != 0)
            state.SkipWithError("sed failed");
    }
    BenchSupport::ReportMegabytesPerSecond(state, Script().utf8Bytes);
}

} // namespace

BENCHMARK(BM_QueryDocumentReplaceAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BarePlainTextEditReplaceAll)->Unit(benchmark::kMillisecond)->Iterations(3);
// Without a fixed iteration count the library picks how many sed runs to time.
BENCHMARK(BM_SedReplaceAll)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const BenchSupport::RunReport report("a bare QPlainTextEdit and sed doing the same replacements");
    // Comes before the QApplication is built; a failure ends the program with status 1.
    if (!BenchSupport::InitializeOffscreen(argc, argv))
        return 1;
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
