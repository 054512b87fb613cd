#pragma once
// The CNC setup's model, without a display: the code-system files of the folder, the one
// system open for editing with a reference copy for Reset, the backups that Cancel puts
// back, adding, renaming and deleting systems, and the code and sequence editing of the
// pages. Code systems are read and written only through the G-code library's exports.
// Questions and failures go to the message sink (ui::MessageBox).
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CGCodeSystem;

namespace ncsetup {

namespace fs = std::filesystem;

enum class KindFilter { All, Lathe, Mill };

// The code systems' folder in the CAM folders.
inline constexpr const char* kSystemsFolder = "CodeSystems";

// The component name of the texts.
inline constexpr const char* kComponent = "NcMachineSetup";
// Registers the compiled-in texts (idempotent).
void RegisterTexts();
std::string Text(int id);

// Whether a name typed by the user (or read from a drawing) may name a code-system file:
// not empty, no blank at either end, at most 100 bytes, no "/", "\", ".." or control
// character.
bool IsUsableSystemName(std::string_view name);
// Shows the box that refuses the name, titled "CNC Setup".
void ReportUnusableName(std::string_view name);

bool EqualNoCase(std::string_view a, std::string_view b);

struct CodePosition {
  int line = 0;
  int first = 0;
  int last = 0;
};

class CodeSystemWorkspace {
 public:
  CodeSystemWorkspace();
  ~CodeSystemWorkspace();
  CodeSystemWorkspace(const CodeSystemWorkspace&) = delete;
  CodeSystemWorkspace& operator=(const CodeSystemWorkspace&) = delete;

  // ---- files and the open system ----
  void SetKindFilter(KindFilter filter) { filter_ = filter; }
  KindFilter GetKindFilter() const { return filter_; }
  void SetInch(bool inch) { inch_ = inch; }
  bool IsInch() const { return inch_; }

  // Lists the systems of one folder, which is also where every change is written.
  int Scan(const fs::path& folder);
  // Lists the systems of both CAM folders, the user's in front of the shipped ones. Changes
  // go to the user's folder only: a shipped system is copied there once it is changed,
  // and deleting it hides it for this user. Without a user's folder the run is
  // choose-only (one message says why).
  int ScanCamFolders();
  // Copies every listed file to its backup; on a failure one message names the file and
  // the reason, and the run becomes choose-only. Returns false then.
  bool MakeBackups();
  // Choose-only: no file but the choice may change.
  bool IsReadOnly() const { return readOnly_; }
  int Find(std::string_view name) const;
  bool Open(std::string_view name);
  const std::string& OpenName() const { return openName_; }
  int OpenIndex() const { return openIndex_; }
  bool IsOpenBuiltIn() const;
  bool IsLathe() const { return lathe_; }
  CGCodeSystem* Working() const { return working_; }
  const std::vector<std::string>& Names() const { return names_; }
  const std::vector<fs::path>& Paths() const { return paths_; }
  int Count() const { return static_cast<int>(names_.size()); }
  const fs::path& Folder() const { return folder_; }

  // Writes the working copy to the open file; false (the library's message shown) when
  // that fails. True with nothing open or in a choose-only run.
  bool Save();
  // The reference becomes the working copy as it stands now; Reset returns to it.
  void TakeReference();
  void Reset();
  bool SaveAs(std::string_view name, bool rename);
  bool Delete();

  double GetNumber(std::string_view property, bool converted) const;
  bool SetNumber(std::string_view property, double value, bool converted);
  int32_t GetInteger(std::string_view property) const;
  void SetInteger(std::string_view property, int32_t value);

  // OK: saves, then deletes this run's backups. False (nothing deleted, the workspace
  // kept) when the save fails.
  bool FinishSaving();
  // Cancel: puts every backup of this run back over its original and, over the CAM
  // folders, removes what the run added to the user's folder; never refused.
  void FinishDiscarding();
  // The backups this run made: (original, backup).
  const std::vector<std::pair<fs::path, fs::path>>& Backups() const { return backups_; }

  // ---- codes and sequences ----
  static std::string StoredName(std::string_view listed, bool lathe);
  static std::string ListedName(std::string_view stored, bool lathe);
  static std::string LookupName(std::string_view listed);

  void BuildCodesPageList();
  void BuildProgramList();
  void BuildSequenceList();
  void SelectAvailableByName(std::string_view name);
  const std::vector<std::string>& Available() const { return available_; }
  int CurrentAvailable() const { return currentAvailable_; }
  void SetCurrentAvailable(int index) { currentAvailable_ = index; }
  const std::string& Mode() const { return mode_; }

  std::string Description(std::string_view name) const;
  std::string GCodeText(std::string_view name) const;
  bool IsFloat(std::string_view name) const;
  bool IsInteger(std::string_view name) const;
  bool IsAlwaysPlus(std::string_view name) const;
  void GetDecimals(std::string_view name, long& metric, long& imperial) const;
  bool SetGCodeText(std::string_view name, std::string_view text);
  void SetAlwaysPlus(std::string_view name, bool flag);
  bool SetMetricDecimals(std::string_view name, long count) {
    return SetDecimals(name, count, true);
  }
  bool SetImperialDecimals(std::string_view name, long count) {
    return SetDecimals(name, count, false);
  }
  void AddCustomCommand(std::string_view description);
  bool DeleteCustomCommand(int index);

  void LoadSequences(long type);
  long SequenceTypeNumber() const { return sequenceType_; }
  const std::vector<std::string>& SequenceNames() const { return sequenceNames_; }
  int CurrentSequence() const { return currentSequence_; }
  std::string SequenceDescription(int index) const;
  std::string SequenceType() const;
  bool IsSequenceCustom() const;
  void SetSequenceDescription(std::string_view text);
  void SelectSequence(int index);
  const std::vector<std::string>& Codes() const { return codes_; }
  int CurrentCode() const { return currentCode_; }
  void SetCurrentCode(int index) { currentCode_ = index; }
  bool InsertAvailable();
  bool RemoveCurrent();
  bool MoveLeft();
  bool MoveRight();
  bool IsMandatory() const;
  void SetMandatory(bool flag);
  void NewSequence();
  void DeleteSequence();
  bool Validate(std::string& message);
  std::string RenderSequence(bool example, std::vector<CodePosition>* positions) const;

 private:
  bool CanEdit() const { return working_ && !readOnly_; }
  int List(std::vector<fs::path> candidates);
  bool IsOwnFile(const fs::path& path) const;
  bool SaveShippedCopy();
  std::set<fs::path> UserFiles() const;
  bool RemoveSystemFile(const fs::path& path, std::string& reason);
  fs::path BaseFile() const;
  bool SetDecimals(std::string_view name, long count, bool metric);
  void AppendCustomCommands();
  void StoreCodes();
  void ReleaseCopies();
  void Empty();
  void SortLists();
  void AddEntry(const fs::path& path);
  void RemoveEntry(int index);
  bool LoadCopies(int index);
  fs::path PrivateFile(const char* name);
  void ClearEditing();

  fs::path folder_;                     // where changes are written
  bool layered_ = false;                // listed over both CAM folders
  std::set<fs::path> userFilesBefore_;  // the user's folder when the run began
  bool inch_ = false;
  KindFilter filter_ = KindFilter::All;
  std::vector<fs::path> paths_;
  std::vector<std::string> names_;
  int openIndex_ = -1;
  std::string openName_;
  CGCodeSystem* working_ = nullptr;
  CGCodeSystem* reference_ = nullptr;
  bool lathe_ = false;
  bool readOnly_ = false;
  std::vector<std::pair<fs::path, fs::path>> backups_;
  fs::path private_;  // a folder of our own for the reference copy's file

  std::vector<std::string> available_;
  int currentAvailable_ = 0;
  std::string mode_;
  long sequenceType_ = 0;
  std::vector<std::string> sequenceNames_;
  int currentSequence_ = -1;
  std::vector<std::string> codes_;
  int currentCode_ = -1;
};

}  // namespace ncsetup
