// Opening a large SQL script in the SQL editor with colouring, against a bare QPlainTextEdit
// loading the same text without colouring, in one run.
//
// The script is generated: 400,000 lines, about 20 MB as UTF-8 (SELECT, INSERT, UPDATE with
// Japanese names, literals, line comments and block comments over several lines). For each
// widget the benchmark reports the time from handing it the text to the end of its first
// painted screen, and the peak resident memory of that load (the process's peak is reset
// before each one). For the SQL editor it also reports the time until the whole text is
// coloured, and how long a key press waits and takes (to the end of the repaint) while the
// colouring still runs.
//
// Long lines: one screen of a line of 500,000 characters with find-hit marks, and of a
// tab-separated line of 50,000 characters with tab marks, scrolled to the middle, repainted whole
// and for the caret's blink on the row below (the area Qt updates for a blink, which reaches a
// pixel into the long row), with the marks off, on, and with every mark the query document shows
// (the long row carrying a bookmark); the marks may add at most 20%, and a blink beside the
// 500,000-character line may take at most 5 ms.
#include "BenchSupport.h"
#include "editor/SQLFountain.h"
#include "editor/VgEditor.h"

#include <QApplication>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

constexpr int kLines = 400'000;

// Mean first-screen times of the two widgets, for the comparison printed at the end.
double g_bareFirstScreenMs = 0;
double g_editorFirstScreenMs = 0;
double g_wholeColouredMs = 0;

const QString &Script() {
  static const QString text = [] {
    static const char16_t *const kLinesOfSql[] = {
        u"SELECT c.顧客ID, c.氏名, s.支店名, count(*) AS 件数, max(o.金額) FROM 顧客 c",
        u"  INNER JOIN 支店 s ON s.支店コード = c.支店コード -- 支店で絞る",
        u"  WHERE c.更新日 >= '2026-01-01' AND c.備考 LIKE '%至急%' AND o.区分 IN (1, 2, 3)",
        u"  GROUP BY c.顧客ID, c.氏名, s.支店名 ORDER BY 件数 DESC;",
        u"INSERT INTO 売上明細 (伝票番号, 行番号, 商品名, 数量) VALUES (1024, 1, 'It''s ok', 3);",
        u"/* 月次の集計: 前月分を",
        u"   締めた後に実行する */",
        u"UPDATE 在庫 SET 数量 = 数量 - 3, 更新者 = '山田　太郎' WHERE 商品コード = {code};",
        u"DELETE FROM work_table WHERE created_at < CURRENT_TIMESTAMP - 30;",
        u"COMMIT;",
        u"  AND x = 1",
        u"GO",
        u"",
    };
    QString s;
    s.reserve(kLines * 48);
    for (int i = 0; i < kLines; ++i) {
      s += QStringView(kLinesOfSql[i % std::size(kLinesOfSql)]);
      s += u'\n';
    }
    return s;
  }();
  return text;
}

double Utf8Megabytes() { return Script().toUtf8().size() / 1e6; }

// Peak resident memory since the last reset (BenchSupport::ResetPeakResident), in MB.
double PeakMemoryMb() { return BenchSupport::ResidentKiB("VmHWM:") / 1024.0; }

void Settle() {
  QApplication::processEvents();
  malloc_trim(0);
}

template <typename Editor>
void ShowFirstScreen(Editor &editor) {
  editor.resize(1000, 700);
  editor.setPlainText(Script());
  editor.show();
  editor.viewport()->repaint();
}

struct TypingFigures {
  double maxMs = 0;
  double p95Ms = 0;
  int keys = 0;
};

// Types while the colouring goes on: a key every 25 ms, each measured from when it was due
// (so time spent waiting behind colouring counts) to the end of the repaint it causes.
TypingFigures TypeWhileColouring(QPlainTextEdit &editor, int keys) {
  static const QString kTyped = QStringLiteral("select count('x') from t; ");
  std::vector<double> latencies;
  QElapsedTimer clock;
  clock.start();
  qint64 due = 25;
  int typed = 0;
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setInterval(1);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (clock.elapsed() < due || typed >= keys) return;
    const QChar c = kTyped[typed % kTyped.size()];
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&editor, &press);
    editor.viewport()->repaint();
    latencies.push_back((clock.nsecsElapsed() - due * 1'000'000) / 1e6);
    ++typed;
    due += 25;
  });
  QTextCursor c = editor.textCursor();
  c.setPosition(editor.document()->findBlockByNumber(5).position());
  editor.setTextCursor(c);
  timer.start();
  while (typed < keys) QApplication::processEvents(QEventLoop::AllEvents, 5);
  std::sort(latencies.begin(), latencies.end());
  TypingFigures f;
  f.keys = typed;
  f.maxMs = latencies.back();
  f.p95Ms = latencies[size_t(latencies.size() * 0.95)];
  return f;
}

void BM_FirstScreen_BarePlainTextEdit(benchmark::State &state) {
  double peak = 0, totalMs = 0;
  TypingFigures typing;
  bool typingMeasured = false;
  for (auto _ : state) {
    Settle();
    BenchSupport::ResetPeakResident();
    QElapsedTimer t;
    t.start();
    {
      QPlainTextEdit editor;
      ShowFirstScreen(editor);
      state.SetIterationTime(t.nsecsElapsed() / 1e9);
      totalMs += t.nsecsElapsed() / 1e6;
      peak = std::max(peak, PeakMemoryMb());
      state.PauseTiming();
      if (!typingMeasured) {
        typing = TypeWhileColouring(editor, 40);
        typingMeasured = true;
      }
      state.ResumeTiming();
    }
  }
  state.counters["peak_MB"] = peak;
  state.counters["text_MB"] = Utf8Megabytes();
  g_bareFirstScreenMs = totalMs / state.iterations();
  state.counters["key_max_ms"] = typing.maxMs;
  state.counters["key_p95_ms"] = typing.p95Ms;
}

void BM_FirstScreen_VgEditorColoured(benchmark::State &state) {
  TSQLFountain fountain;
  fountain.Reserve()->SetColor(Qt::blue);
  fountain.Ank()->SetColor(Qt::black);
  fountain.Comment()->SetColor(Qt::darkGreen);
  fountain.Str()->SetColor(Qt::red);
  fountain.Brackets()[0].ItemColor->SetColor(Qt::darkGreen);
  double peak = 0, wholeMs = 0, totalMs = 0;
  TypingFigures typing;
  bool typingMeasured = false;
  for (auto _ : state) {
    Settle();
    BenchSupport::ResetPeakResident();
    QElapsedTimer t;
    t.start();
    {
      TVgEditor editor;
      editor.SetFountain(&fountain);
      // The marks the query document shows by default (an unmatched "(" makes every key
      // look for its partner through the whole text).
      editor.ExMarks()->ParenMark()->SetVisible(true);
      editor.ExMarks()->TabMark()->SetVisible(true);
      editor.ExMarks()->DBSpaceMark()->SetVisible(true);
      editor.Marks()->EofMark()->SetVisible(true);
      ShowFirstScreen(editor);
      state.SetIterationTime(t.nsecsElapsed() / 1e9);
      totalMs += t.nsecsElapsed() / 1e6;
      state.PauseTiming();
      if (!typingMeasured) {
        // Once: type while the background colouring runs, then let it finish.
        typing = TypeWhileColouring(editor, 40);
        typingMeasured = true;
        if (editor.Highlighter()->IsComplete()) std::printf("note: colouring ended before typing did\n");
      }
      while (!editor.Highlighter()->IsComplete()) QApplication::processEvents(QEventLoop::AllEvents, 50);
      wholeMs = std::max(wholeMs, t.nsecsElapsed() / 1e6);
      peak = std::max(peak, PeakMemoryMb());
      state.ResumeTiming();
    }
  }
  state.counters["peak_MB"] = peak;
  state.counters["whole_coloured_ms"] = wholeMs;
  g_editorFirstScreenMs = totalMs / state.iterations();
  g_wholeColouredMs = wholeMs;
  state.counters["key_max_ms"] = typing.maxMs;
  state.counters["key_p95_ms"] = typing.p95Ms;
}

// Colouring the whole text without typing in between.
void BM_WholeText_Coloured(benchmark::State &state) {
  TSQLFountain fountain;
  fountain.Reserve()->SetColor(Qt::blue);
  fountain.Str()->SetColor(Qt::red);
  for (auto _ : state) {
    Settle();
    QElapsedTimer t;
    t.start();
    TVgEditor editor;
    editor.SetFountain(&fountain);
    ShowFirstScreen(editor);
    while (!editor.Highlighter()->IsComplete()) QApplication::processEvents(QEventLoop::AllEvents, 50);
    state.SetIterationTime(t.nsecsElapsed() / 1e9);
  }
}

enum LongLineCase { kFindHits = 0, kTabs = 1 };
constexpr const char *kLongLineNames[] = {"500,000 characters with find hits", "50,000 characters with tabs"};
enum LongLineMarks { kMarksOff = 0, kMarksOfTheCase = 1, kQueryDocumentMarks = 2 };
// Mean repaint times of the long-line cases: [case][whole screen or caret blink][LongLineMarks].
double g_longLineMs[2][2][3] = {};

QString LongLine(int longLineCase) {
  const QString unit = longLineCase == kFindHits ? QStringLiteral("select old_name, 値 from t; ")
                                                  : QStringLiteral("abc\t12\t");
  const int length = longLineCase == kFindHits ? 500'000 : 50'000;
  QString line;
  line.reserve(length + unit.size());
  while (line.size() < length) line += unit;
  line.truncate(length);
  return line + QStringLiteral("\nshort line\n");
}

// Every mark the query document shows with its edit marks and find highlighting on, and a
// bookmark on the long row.
void ShowQueryDocumentMarks(TVgEditor &editor) {
  for (TEditorMark *mark : {editor.Marks()->RetMark(), editor.Marks()->EofMark(), editor.Marks()->Underline(),
                            editor.ExMarks()->TabMark(), editor.ExMarks()->DBSpaceMark(), editor.ExMarks()->DigitLine(),
                            editor.ExMarks()->ParenMark(), editor.ExMarks()->FindMark()})
    mark->SetVisible(true);
  editor.SetRowMarks(0, 1 << 3);
}

// Arguments: the case, whole screen (0) or the caret's blink (1), the marks (LongLineMarks).
void BM_LongLine_Repaint(benchmark::State &state) {
  const int longLineCase = int(state.range(0));
  const bool blinkOnly = state.range(1) != 0;
  const int marks = int(state.range(2));
  TVgEditor editor;
  editor.resize(1000, 700);
  editor.setPlainText(LongLine(longLineCase));
  editor.show();
  QApplication::processEvents();
  editor.SetFindText(QStringLiteral("old"));
  if (marks == kMarksOfTheCase) {
    if (longLineCase == kFindHits) editor.ExMarks()->FindMark()->SetVisible(true);
    else editor.ExMarks()->TabMark()->SetVisible(true);
  } else if (marks == kQueryDocumentMarks) {
    ShowQueryDocumentMarks(editor);
  }
  // The middle of the line, where every position is far from both ends.
  editor.horizontalScrollBar()->setValue(editor.horizontalScrollBar()->maximum() / 2);
  QApplication::processEvents();
  // The caret blinks on the short line below the long one.
  editor.SetCaretPos(1, 2);
  QApplication::processEvents();
  // What Qt updates when the caret blinks: the caret's rectangle widened by the direction
  // markers (4 pixels each side) and by a pixel all round.
  const QRect blink = editor.cursorRect().adjusted(-5, -1, 5, 1);
  double totalMs = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    if (blinkOnly) editor.viewport()->repaint(blink);
    else editor.viewport()->repaint();
    const double ms = t.nsecsElapsed() / 1e6;
    state.SetIterationTime(ms / 1e3);
    totalMs += ms;
  }
  g_longLineMs[longLineCase][blinkOnly][marks] = totalMs / state.iterations();
}

void PrintLongLineComparison() {
  for (int c : {kFindHits, kTabs})
    for (int part : {0, 1}) {
      const double off = g_longLineMs[c][part][kMarksOff];
      for (int marks : {kMarksOfTheCase, kQueryDocumentMarks}) {
        const double on = g_longLineMs[c][part][marks];
        if (off > 0 && on > 0)
          std::printf("long line, %s, %s: marks off %.1f ms, %s %.1f ms, ratio %.2f (goal <= 1.20)\n",
                      kLongLineNames[c], part ? "caret blink" : "whole screen", off,
                      marks == kMarksOfTheCase ? "on" : "all the query document's", on, on / off);
      }
    }
  const double blinkMs = *std::max_element(std::begin(g_longLineMs[kFindHits][1]), std::end(g_longLineMs[kFindHits][1]));
  if (blinkMs > 0)
    std::printf("caret blink beside a 500,000-character line: %.2f ms (goal <= 5 ms): %s\n", blinkMs,
                blinkMs <= 5 ? "met" : "NOT MET");
}

}  // namespace

BENCHMARK(BM_LongLine_Repaint)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20)
    ->ArgsProduct({{kFindHits, kTabs}, {0, 1}, {kMarksOff, kMarksOfTheCase, kQueryDocumentMarks}})
    ->ArgNames({"case", "blink", "marks"});
BENCHMARK(BM_FirstScreen_BarePlainTextEdit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_FirstScreen_VgEditorColoured)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_WholeText_Coloured)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

int main(int argc, char **argv) {
  const BenchSupport::RunReport report("a bare QPlainTextEdit loading the same text without colouring");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Script();  // generate before timing
  benchmark::RunSpecifiedBenchmarks();
  if (g_bareFirstScreenMs > 0 && g_editorFirstScreenMs > 0)
    std::printf("first screen: SQL editor %.0f ms, bare QPlainTextEdit %.0f ms, ratio %.2f (goal <= 1.30); "
                "whole text coloured after %.0f ms\n",
                g_editorFirstScreenMs, g_bareFirstScreenMs, g_editorFirstScreenMs / g_bareFirstScreenMs,
                g_wholeColouredMs);
  PrintLongLineComparison();
  benchmark::Shutdown();
  return 0;
}
