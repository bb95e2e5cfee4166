#pragma once
// The Oniguruma regular-expression library, loaded at run time and resolved function by
// function, so that the program runs (finding nothing) where the library is not installed.
//
// Patterns and texts are QStrings searched as UTF-16LE; offsets handed out are UTF-16 indexes.
#include <QList>
#include <QString>

#include <memory>

// Option bits of a pattern.
constexpr unsigned kOnigOptionIgnoreCase = 0x01;
constexpr unsigned kOnigOptionFindNotEmpty = 0x20;

enum class TOnigSyntax {
  Ruby,  // regular expressions
  AsIs,  // the pattern is matched literally
};

struct TOnigFunctions;

class TOnigLibrary {
 public:
  static constexpr const char *kDefaultFileName = "libonig.so.5";

  // Loads the library from fileName (a name the dynamic loader looks up, or a path) and
  // initialises it; Loaded() tells whether that worked.
  explicit TOnigLibrary(const QString &fileName);
  // Ends the library: only once no pattern of it is in use any more.
  ~TOnigLibrary();
  TOnigLibrary(const TOnigLibrary &) = delete;
  TOnigLibrary &operator=(const TOnigLibrary &) = delete;

  bool Loaded() const { return FFunctions != nullptr; }
  // The library's version and notice texts for the About box; empty when not loaded.
  QString Version() const;
  QString Notice() const;
  // The library's message for an error code of a failed compile or search.
  QString ErrorText(int code) const;

 private:
  friend class TOnigRegex;
  std::unique_ptr<TOnigFunctions> FFunctions;
  void *FHandle = nullptr;
};

// The program's library: loaded at its first use, ended when the program ends. Ending it
// after each search instead pulled the tables from under searches of other threads.
TOnigLibrary &OnigLibrary();
// Chooses the file the program's library is loaded from. Only before its first use; false
// when it is too late.
bool SetOnigLibraryFileName(const QString &fileName);

// A match: the UTF-16 range [Begin, End) of the whole match and of each capture group by its
// number (index 0 the whole match); a group that took part in no match has Begin = End = -1.
struct TOnigMatch {
  struct TRange {
    int Begin = -1;
    int End = -1;
    int Length() const { return End - Begin; }
  };
  QList<TRange> Groups;
  int Begin() const { return Groups.at(0).Begin; }
  int End() const { return Groups.at(0).End; }
};

// One compiled pattern. Not shared between threads: each search uses the pattern's region.
class TOnigRegex {
 public:
  TOnigRegex(const TOnigLibrary &library, const QString &pattern, unsigned options, TOnigSyntax syntax);
  ~TOnigRegex();
  TOnigRegex(const TOnigRegex &) = delete;
  TOnigRegex &operator=(const TOnigRegex &) = delete;

  // False when the library is not loaded or the pattern did not compile.
  bool IsValid() const { return FRegex != nullptr; }
  // The library's error code of a failed compile (0 otherwise).
  int ErrorCode() const { return FErrorCode; }

  // Searches text for a match that begins between start and range (UTF-16 indexes): forward
  // (the first match at or after start) when range >= start, else backward (the match that
  // begins nearest before or at start). The match may run on to the end of the text. False when there is none, the pattern is not
  // valid or the search failed.
  bool Search(const QString &text, int start, int range, TOnigMatch *match) const;

 private:
  // The first match that begins at or after start.
  bool SearchFrom(const QString &text, int start, TOnigMatch *match) const;

  const TOnigLibrary &FLibrary;
  void *FRegex = nullptr;
  void *FRegion = nullptr;
  int FErrorCode = 0;
};
