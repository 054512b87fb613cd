#pragma once
// A G program as lines of code words, its numbering and its text with a colour class per
// character.
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "AllocList.h"
#include "Command.h"
#include "Property.h"

class CGCodeSystemEx;
class CGCodeMapEntry;
enum ENGCOLOR : int32_t;

class CGLine : public CJabber {
 public:
  // A line and its list of words count as two trace objects, counted together.
  CGLine() : CJabber(Weight{2}), Words(Weight{0}) {}
  CGLine(const CGLine&) = delete;
  CGLine& operator=(const CGLine&) = delete;
  ~CGLine() override;
  KCAM_POOLED(CGLine)

  void AddWord(CGCommand* word);
  void Clear();
  // Deletes the words after the first `count` and takes back what they marked.
  void TrimWords(int32_t count);
  bool IsEmpty() const { return Empty; }
  bool IsNumbered() const { return Numbered; }
  // A word of the line ends the program ("#EndProgram" or "#EndProgramNoRewind").
  bool EndsProgram() const { return endsProgram; }
  // The length of the line's text once formatted (0 before).
  size_t FormattedSize() const { return textValid ? (longText ? longTextStore.size() : shortSize) : 0; }
  CLIST<CGCommand*>& GetWords() { return Words; }
  CGLine* GetNext() const { return Next; }
  CGLine* SetNext(CGLine* line) {
    CGLine* old = Next;
    Next = line;
    return old;
  }
  int32_t GetLineNumber() const { return LineNumber; }
  int32_t GetIndex() const { return Index; }
  void SetIndex(int32_t i) { Index = i; }
  // A word of the line was changed in place: its text is formatted again when next asked.
  void TextChanged() { textValid = false; }

 private:
  friend class CGProgram;
  // The line's text as its program formats it, kept once formatted: a line is asked for its
  // text for the "Info" of its toolpath graphic and again for the program text. Each run is
  // the length of one word's text (its separator included) and its colour class.
  struct ColourRun {
    uint32_t length;
    int32_t colour;
  };
  // Runs are kept two bytes each (length up to 255, colour class 0 to 255) in a short
  // string that needs no memory of its own for a few words; a colour class outside that
  // range moves the line to `wideRuns`.
  void AddRun(size_t length, int32_t colour) const;
  template <class F>
  void ForEachRun(F&& f) const {
    if (!wideRuns.empty()) {
      for (const ColourRun& r : wideRuns) f(r.length, r.colour);
      return;
    }
    for (size_t i = 0; i + 1 < runs.size(); i += 2)
      f(static_cast<unsigned char>(runs[i]), static_cast<unsigned char>(runs[i + 1]));
  }
  std::string_view Text() const {
    return longText ? std::string_view(longTextStore) : std::string_view(shortText, shortSize);
  }
  void SetText(std::string_view text) const;

  // What a walk over the program's text reads of a line comes first, in the line's first
  // cache line: the link, the flags and a short text held in place (a typical line of
  // moves fits).
  static constexpr size_t kShortText = 34;
  CGLine* Next = nullptr;
  int32_t LineNumber = 0;
  int32_t Index = 0;
  bool Empty = true;
  bool Numbered = false;
  mutable bool textValid = false;
  bool endsProgram = false;
  mutable bool longText = false;
  mutable uint8_t shortSize = 0;
  mutable char shortText[kShortText];
  mutable std::string runs;
  mutable std::string longTextStore;
  mutable std::vector<ColourRun> wideRuns;
  CLIST<CGCommand*> Words;
};

class CGProgram {
 public:
  CGProgram();
  CGProgram(const CGProgram&) = delete;
  CGProgram& operator=(const CGProgram&) = delete;
  virtual ~CGProgram();

  void Clear();
  const std::string& GetName() const { return name; }
  void SetName(std::string_view n) { name = n; }
  int32_t GetNumber() const { return number; }
  bool SetNumber(int32_t n);
  bool IsNew() const { return isNew; }
  void SetNew(bool v) { isNew = v; }
  void SetCodeSystem(CGCodeSystemEx* system) { codeSystem = system; }
  CGCodeSystemEx* GetCodeSystem() const { return codeSystem; }
  void SetPropertyMap(CGPropertyMap* map) { properties = map; }
  CGPropertyMap* GetPropertyMap() const { return properties; }
  CGPropertyMap& OwnPropertyMap() { return ownProperties; }
  CGLine* FirstLine() const { return firstLine; }
  CGLine* LastLine() const { return lastLine; }
  int32_t LineCount() const { return lineCount; }
  // Which program object this is (never reused within the process), and how many times
  // lines were taken away from it: together they tell that a line seen earlier is still
  // one of its lines, without walking the program.
  uint64_t Serial() const { return serial; }
  uint64_t Removals() const { return removals; }
  const std::string& Units() const { return units; }
  bool ModalCoordinates() const { return modalCoordinates; }
  // Why the program cannot go to a control: the first word written that no control takes
  // (a number too large for a word, a negative feed or speed, a block number past the
  // limit); empty while every word is sound. RestoreState takes it back with the words.
  const std::string& Fault() const { return fault_; }
  // The largest block number a control takes, and the bound on the magnitude of a word's
  // number (nine digits before the decimal point).
  static constexpr int64_t kMaxLineNumber = 99'999'999;
  static constexpr int kMaxWholeDigits = 9;
  // Whether a word's number can be written at all: finite and within that bound.
  static bool WordFits(double x) { return std::isfinite(x) && std::fabs(x) < 1e9; }

  // Where the program ends now; RestoreState deletes everything written after it.
  struct State {
    CGLine* lastLine = nullptr;
    int32_t words = 0;
    int32_t lineCount = 0;
    int32_t lastLineNumber = 0;
    bool isNew = true;
    std::string units;
    std::string fault;
  };
  State SaveState();
  void RestoreState(const State& state);
  // Deletes every line before the last one: their text has gone out and nothing reads them
  // again, so a long job keeps only the words it is still writing. `leaving` sees each line
  // before it goes. The last line stays, as words may still join it; a marker or a saved
  // state naming a deleted line no longer finds it.
  void ReleaseWrittenLines(const std::function<void(const CGLine&)>& leaving);

  bool SetOptions(bool spacing, bool modalCoordinates, bool modalGCodes, bool comments, int32_t increment);
  void NewLine();
  void AddCommand(CGCommand* word);
  void AddCommandCopy(const CGCommand& word);
  bool AddCode(std::string_view codeName);
  void AddPropertyWord(CGProperty& property);
  void AddPropertyWordSilent(CGProperty& property);
  // Puts a silent word kept aside by AddPropertyWordSilent into the last line.
  void Settle();
  void AddRawText(std::string_view text);
  void AddCommentText(std::string_view text);
  void AddLineNumber(int32_t n = -1);
  void NewNumberedLine(int32_t n = -1);
  bool RenderSequence(std::string_view sequence, CGPropertyMap& map);
  std::string LineText(CGLine& line, std::vector<int32_t>* colours, bool withIndex) const;
  void TextOfLines(CGLine* first, CGLine* last, std::string& text, std::vector<int32_t>* colours,
                   bool withIndex) const;
  // As TextOfLines, adding to what `text` and `colours` already hold (colour classes as
  // int32_t or as ENGCOLOR).
  template <class Colour>
  void AppendTextOfLines(CGLine* first, CGLine* last, std::string& text,
                         std::vector<Colour>* colours, bool withIndex) const;

 private:
  CGCommand* MakePropertyWord(const CGProperty& property);
  CGCommand* MakePropertyWord(const CGProperty& property, const std::string& mode, int32_t machineKind);
  void DropPendingSilent() { pending_.active = false; }
  // The line's words formatted for this program's code system (kept in the line).
  std::string_view FormattedText(const CGLine& line) const;
  CGPropertyMap& Map() { return properties ? *properties : ownProperties; }
  // Notes the first word that no control takes.
  void CheckWord(const CGCommand& word);

  CGCodeSystemEx* codeSystem = nullptr;
  mutable std::string formatting_;  // where a line is formatted before the line keeps it
  std::string name;
  int32_t number = 1;
  bool isNew = true;
  bool spacing = true;
  bool modalCoordinates = true;
  bool comments = true;
  int32_t increment = 5;
  int32_t lastLineNumber = 0;
  int32_t lineCount = 0;
  std::string fault_;
  std::string units = "M";
  CGLine* firstLine = nullptr;
  CGLine* lastLine = nullptr;
  CGCommand* currentWord = nullptr;
  CGPropertyMap* properties = nullptr;
  CGPropertyMap ownProperties;
  CGProperty lineNumber_;  // the line number word's property, reused for every line
  // A silent word (the graphic's ID before its moves) made when the line gets a word after
  // it or ends with words: when the line is empty and reused, it would be dropped at once.
  struct PendingSilent {
    bool active = false;
    CGProperty value;
    std::string mode;
    int32_t machineKind = 0;
  } pending_;
  static constexpr size_t kWordMemoSize = 16;
  struct WordMemo {
    const CGProperty* property = nullptr;
    const CGCodeSystemEx* system = nullptr;
    uint64_t generation = 0;
    std::string name, mode;
    const CGCodeMapEntry* entry = nullptr;
    bool silent = false;
  };
  WordMemo wordMemo_[kWordMemoSize];
  uint64_t serial = NextSerial();
  uint64_t removals = 0;
  static uint64_t NextSerial();
};
