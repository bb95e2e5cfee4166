// Finding the one hit at the end of a long SQL script with the editor's FindNext (plain text
// and a regular expression), against Qt's own QTextDocument::find over the same document, in
// one run. The script: 100,000 lines of SQL with Japanese names; the hit is on the last line.
#include "BenchSupport.h"
#include "editor/VgEditor.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kLines = 100'000;

TVgEditor &Editor() {
  static TVgEditor *editor = [] {
    QString text;
    for (int i = 0; i < kLines; ++i)
      text += QStringLiteral("SELECT c.顧客ID, c.氏名 FROM 顧客 c WHERE c.更新日 >= '2026-01-01'; -- %1\n").arg(i);
    text += QStringLiteral("SELECT needle_42 FROM t;");
    auto *e = new TVgEditor;
    e->setPlainText(text);
    return e;
  }();
  return *editor;
}

void ToTop(TVgEditor &editor) {
  QTextCursor c = editor.textCursor();
  c.setPosition(0);
  editor.setTextCursor(c);
}

void FindNext(benchmark::State &state, const QString &findText, TExSearchOptions options) {
  TVgEditor &editor = Editor();
  editor.SetFindText(findText);
  editor.SetExSearchOptions(options);
  for (auto _ : state) {
    ToTop(editor);
    if (!editor.FindNext()) state.SkipWithError("not found");
  }
}

void BM_FindNextPlain(benchmark::State &state) { FindNext(state, "NEEDLE_42", 0); }
void BM_FindNextRegexp(benchmark::State &state) { FindNext(state, "needle_\\d+", 1u << soRegexp); }

void BM_QtDocumentFindPlain(benchmark::State &state) {
  QTextDocument *doc = Editor().document();
  for (auto _ : state) {
    if (doc->find(QStringLiteral("NEEDLE_42"), 0).isNull()) state.SkipWithError("not found");
  }
}

void BM_QtDocumentFindRegexp(benchmark::State &state) {
  QTextDocument *doc = Editor().document();
  const QRegularExpression re(QStringLiteral("needle_\\d+"), QRegularExpression::CaseInsensitiveOption);
  for (auto _ : state) {
    if (doc->find(re, 0).isNull()) state.SkipWithError("not found");
  }
}

}  // namespace

BENCHMARK(BM_FindNextPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindNextRegexp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtDocumentFindPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtDocumentFindRegexp)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  const BenchSupport::RunReport report("Qt's QTextDocument::find over the same document");
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
