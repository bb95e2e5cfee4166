/*
 * Loads the Oniguruma shared library with dlopen, resolves each function and data symbol it needs
 * into a TOnigFunctions table, and initialises the library once for UTF-16LE. TOnigLibrary owns
 * the handle and the table. TOnigRegex reaches the table through its library reference to compile
 * a pattern and search with it, so a library must outlive its patterns. OnigLibrary() builds the
 * program-wide library lazily, and its file name can be changed only until that first call.
 * Searches pass QString storage as bytes and turn the byte offsets of matches back into UTF-16
 * indexes.
 */
#include "platform/oniguruma/OnigLibrary.h"

#include <QtGlobal>

#include <dlfcn.h>
#include <oniguruma.h>

#include <mutex>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "QString data is searched as UTF-16LE");

// Each pointer is typed after its declaration in oniguruma.h, so calls through it are checked
// against the real signature; all stay null until resolved.
struct TOnigFunctions {
  decltype(&onig_initialize) Initialize = nullptr;
  decltype(&onig_new) New = nullptr;
  decltype(&onig_region_new) RegionNew = nullptr;
  decltype(&onig_search) Search = nullptr;
  decltype(&onig_region_free) RegionFree = nullptr;
  decltype(&onig_free) Free = nullptr;
  decltype(&onig_end) End = nullptr;
  decltype(&onig_error_code_to_str) ErrorCodeToStr = nullptr;
  decltype(&onig_version) Version = nullptr;
  decltype(&onig_copyright) Copyright = nullptr;
  // The data symbols' addresses are the values the library's calls take.
  OnigEncoding EncodingUtf16Le = nullptr;
  OnigSyntaxType *SyntaxRuby = nullptr;
  OnigSyntaxType *SyntaxAsIs = nullptr;
};

namespace {

// A symbol that cannot be found leaves the target null and gives false.
template <typename T>
bool Resolve(void *handle, const char *name, T &target) {
  target = reinterpret_cast<T>(dlsym(handle, name));
  return target != nullptr;
}

// The && chain stops at the first missing symbol, so later members may stay null; the caller then
// drops the whole table rather than use part of it.
bool ResolveAll(void *handle, TOnigFunctions &f) {
  return Resolve(handle, "onig_initialize", f.Initialize) && Resolve(handle, "onig_new", f.New) &&
         Resolve(handle, "onig_region_new", f.RegionNew) && Resolve(handle, "onig_search", f.Search) &&
         Resolve(handle, "onig_region_free", f.RegionFree) && Resolve(handle, "onig_free", f.Free) &&
         Resolve(handle, "onig_end", f.End) && Resolve(handle, "onig_error_code_to_str", f.ErrorCodeToStr) &&
         Resolve(handle, "onig_version", f.Version) && Resolve(handle, "onig_copyright", f.Copyright) &&
         Resolve(handle, "OnigEncodingUTF16_LE", f.EncodingUtf16Le) &&
         Resolve(handle, "OnigSyntaxRuby", f.SyntaxRuby) && Resolve(handle, "OnigSyntaxASIS", f.SyntaxAsIs);
}

std::mutex gProgramLibraryMutex;
QString gProgramLibraryFileName = QString::fromLatin1(TOnigLibrary::kDefaultFileName);
bool gProgramLibraryCreated = false;

}  // namespace

TOnigLibrary::TOnigLibrary(const QString &fileName) {
  FHandle = dlopen(fileName.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
  if (!FHandle) return;
  auto functions = std::make_unique<TOnigFunctions>();
  OnigEncoding encodings[1] = {nullptr};
  if (ResolveAll(FHandle, *functions)) {
    encodings[0] = functions->EncodingUtf16Le;
    // Initialised here, once: the library's lazy initialisation on the first compile is not
    // safe when two threads compile at the same moment.
    if (functions->Initialize(encodings, 1) == ONIG_NORMAL) FFunctions = std::move(functions);
  }
  // A handle is kept only together with a working table, so the destructor can check FFunctions
  // alone to decide whether End and dlclose are due.
  if (!FFunctions) {
    dlclose(FHandle);
    FHandle = nullptr;
  }
}

TOnigLibrary::~TOnigLibrary() {
  if (!FFunctions) return;
  FFunctions->End();
  dlclose(FHandle);
}

QString TOnigLibrary::Version() const {
  return FFunctions ? QString::fromLatin1(FFunctions->Version()) : QString();
}

QString TOnigLibrary::Notice() const {
  return FFunctions ? QString::fromLatin1(FFunctions->Copyright()) : QString();
}

QString TOnigLibrary::ErrorText(int code) const {
  if (!FFunctions) return QString();
  OnigUChar buffer[ONIG_MAX_ERROR_MESSAGE_LEN] = {};
  // Codes that name a part of the pattern need its error information; none is kept, so the
  // message comes without the part.
  OnigErrorInfo info = {};
  FFunctions->ErrorCodeToStr(buffer, code, &info);
  return QString::fromLatin1(reinterpret_cast<const char *>(buffer));
}

TOnigLibrary &OnigLibrary() {
  // The lambda runs once, inside the thread-safe initialisation of the static, and sets the flag
  // under the mutex. A SetOnigLibraryFileName racing with it therefore either lands before the
  // load or returns false.
  static TOnigLibrary library([] {
    std::lock_guard<std::mutex> lock(gProgramLibraryMutex);
    gProgramLibraryCreated = true;
    return gProgramLibraryFileName;
  }());
  return library;
}

bool SetOnigLibraryFileName(const QString &fileName) {
  std::lock_guard<std::mutex> lock(gProgramLibraryMutex);
  if (gProgramLibraryCreated) return false;
  gProgramLibraryFileName = fileName;
  return true;
}

// --- compiled patterns ------------------------------------------------------------------------

namespace {

// Index equal to the text's size gives the end pointer, one past the last byte, that the library
// expects.
const OnigUChar *Bytes(const QString &text, int index) {
  return reinterpret_cast<const OnigUChar *>(text.constData() + index);
}

}  // namespace

TOnigRegex::TOnigRegex(const TOnigLibrary &library, const QString &pattern, unsigned options,
                       TOnigSyntax syntax)
    : FLibrary(library) {
  const TOnigFunctions *f = library.FFunctions.get();
  if (!f) return;
  OnigRegex regex = nullptr;
  OnigErrorInfo info = {};
  OnigSyntaxType *onigSyntax = syntax == TOnigSyntax::Ruby ? f->SyntaxRuby : f->SyntaxAsIs;
  // On failure only the error code is kept and FRegex stays null, so IsValid is false and Search
  // returns false without calling the library.
  const int r = f->New(&regex, Bytes(pattern, 0), Bytes(pattern, int(pattern.size())), options,
                       f->EncodingUtf16Le, onigSyntax, &info);
  if (r != ONIG_NORMAL) {
    FErrorCode = r;
    return;
  }
  FRegex = regex;
  FRegion = f->RegionNew();
}

TOnigRegex::~TOnigRegex() {
  const TOnigFunctions *f = FLibrary.FFunctions.get();
  if (!f) return;
  // The argument 1 asks the library to free the region object itself along with its offset arrays.
  if (FRegion) f->RegionFree(static_cast<OnigRegion *>(FRegion), 1);
  if (FRegex) f->Free(static_cast<OnigRegex>(FRegex));
}

bool TOnigRegex::SearchFrom(const QString &text, int start, TOnigMatch *match) const {
  const TOnigFunctions *f = FLibrary.FFunctions.get();
  auto *region = static_cast<OnigRegion *>(FRegion);
  const int size = int(text.size());
  // The whole text is passed as the subject and only the start pointer moves, so anchors and
  // look-behind still see what lies before start.
  const int r = f->Search(static_cast<OnigRegex>(FRegex), Bytes(text, 0), Bytes(text, size), Bytes(text, start),
                          Bytes(text, size), region, ONIG_OPTION_NONE);
  // A mismatch and an error code are both negative, and both are reported only as no match.
  if (r < 0) return false;
  match->Groups.clear();
  for (int i = 0; i < region->num_regs; ++i) {
    TOnigMatch::TRange g;
    if (region->beg[i] >= 0) {
      // Offsets are byte counts at two bytes per UTF-16 unit: bytes 10 to 16 become the range 5 to
      // 8. Groups that took no part keep -1.
      g.Begin = region->beg[i] / 2;
      g.End = region->end[i] / 2;
    }
    match->Groups.append(g);
  }
  return true;
}

bool TOnigRegex::Search(const QString &text, int start, int range, TOnigMatch *match) const {
  if (!FRegex || !FRegion) return false;
  const int size = int(text.size());
  start = qBound(0, start, size);
  range = qBound(0, range, size);
  TOnigMatch found;
  if (range >= start) {
    // Forward case: only the first match from start is a candidate; if it begins after range there
    // is none.
    if (!SearchFrom(text, start, &found) || found.Begin() > range) return false;
  } else {
    // The library's own backward search (and a forward one whose range ends early) misses
    // matches that run on beyond the range's end, so the forward matches are walked instead
    // and the last that begins early enough is taken.
    TOnigMatch next;
    bool any = false;
    // Example: pattern "ab" in "abab" with start 3 and range 0. From 0 it finds 0, from 1 it finds
    // 2, and from 3 it finds nothing, so the match at 2 is returned. Each step moves past a
    // surrogate pair whole, so a search never starts inside one.
    for (int from = range; from <= start && SearchFrom(text, from, &next) && next.Begin() <= start;
         from = next.Begin() + (text[next.Begin()].isHighSurrogate() ? 2 : 1)) {
      found = next;
      any = true;
    }
    if (!any) return false;
  }
  if (match) *match = found;
  return true;
}
