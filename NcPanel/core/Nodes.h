#pragma once
// The job tree's node objects: CCAMBlockSet for an operation and CCAMPart for a part, on
// common::CDwgObject (its slot order kept). They read and write their properties through
// the job store at the moment of the call; InitFrom fills the label, the three grouping
// keys (part, tool, operation group). A made-up name or group name and a newer operation
// word are shown, never written by looking: they go into the store with the next edit that
// PutProps writes (a rename or a property change), so opening and browsing a job leave it
// as it was.
//
// PutProps converts and checks every value before it writes any: a value of the wrong
// type, a number that is not finite, or a negative feed or speed refuses the whole call,
// and Refusals() names each refused property with its text and the reason.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DwgObject.h"
#include "Glossary.h"
#include "NcJobStore.h"
#include "PropsFormat.h"

namespace ncpanel {

using common::BOOL;
using common::DWORD;

// Texts a node shows in place of the store's own (a made-up label, a newer type word),
// key by key; they are written with the next edit.
using ShownTexts = std::vector<std::pair<std::string, std::string>>;

// Pictures of the grouping keys.
inline constexpr uint16_t kPartKeyImage = 30;
inline constexpr uint16_t kEmptyToolKeyImage = 32;
inline constexpr uint16_t kGroupKeyImage = 44;
inline constexpr uint16_t kToolKeyImageBase = 46;

// The kind 1 to 18 of a tool's table name (lower-cased, exact); 0 for none or another.
int32_t ToolKindOfTable(std::string_view tableName);
int32_t ToolKind(const jobstore::CAMToolPtr& tool);

// The tools of the job's tool set by position, read once per load.
struct ToolEntry {
  std::string name;
  int32_t kind = 0;
};
struct ToolLookup {
  bool haveStore = false;
  std::map<int32_t, ToolEntry> byPosition;
  static ToolLookup Read(const std::shared_ptr<jobstore::NcJobStore>& store);
};

// One refused value of a PutProps.
struct Refusal {
  std::string key;
  std::string text;
  std::string reason;  // "must not be negative", "is not a number" ...
};

// Keys whose numbers must not be negative.
bool IsNonNegativeKey(std::string_view key);

class CCAMBlockSet : public common::CDwgObject {
 public:
  int GetProps(const common::StringArray* names, common::StringArray* values,
               std::vector<DWORD>* types = nullptr) override;
  BOOL PutProps(const common::StringArray* names, const common::StringArray* values,
                BOOL add) override;
  int GetTypeIndex(const common::GraphicPtr& graphic, const common::GraphicPtr& parent) override;
  // Fills the node from a store operation (the graphic argument is not used: pass the
  // operation with InitFromBlockSet). Kept for the slot order.
  BOOL InitFrom(const common::GraphicPtr& graphic, const common::GraphicPtr& parent,
                const char* text = nullptr, int* extra = nullptr) override;
  BOOL IsKind(const void*) override { return 0; }
  BOOL IsChild() override { return m_strParentName.empty() ? 0 : 1; }
  BOOL IsChildOf(const common::CDwgObject* other) override;

  // The Part's InitFrom. `index` is the operation's position when the caller knows it
  // (a load pass), else it is asked of the store; `tools` the tool set read once.
  BOOL InitFromBlockSet(const jobstore::CAMBlockSetPtr& blockSet, int* changed = nullptr,
                        std::optional<int32_t> index = std::nullopt,
                        const ToolLookup* tools = nullptr);
  // The listed properties from the format, for the node's current values.
  int InitPropNames(const PropertyFormat& format);

  const std::vector<Refusal>& Refusals() const { return refusals_; }
  // Converts and checks the texts as PutProps would, writing nothing; the refusals.
  std::vector<Refusal> CheckProps(const common::StringArray& names,
                                  const common::StringArray& values);

  std::string m_strParentName;
  std::string m_strGroupName;
  int32_t m_nIndex = -1;
  // Display names of operation types, for the label of an operation without a name.
  common::CGlossary m_glossary;
  // What the node shows but the store does not hold yet.
  const ShownTexts& Pending() const { return pending_; }

 private:
  // The store's own texts, without what the node only shows.
  void ReadStore(const common::StringArray& names, common::StringArray& values);
  std::vector<Refusal> refusals_;
  ShownTexts pending_;
};

class CCAMPart : public common::CDwgObject {
 public:
  int GetProps(const common::StringArray* names, common::StringArray* values,
               std::vector<DWORD>* types = nullptr) override;
  BOOL PutProps(const common::StringArray* names, const common::StringArray* values,
                BOOL add) override;
  int GetTypeIndex(const common::GraphicPtr&, const common::GraphicPtr&) override { return 1; }
  BOOL InitFrom(const common::GraphicPtr& graphic, const common::GraphicPtr& parent,
                const char* text = nullptr, int* extra = nullptr) override;
  BOOL IsKind(const void*) override { return 0; }
  BOOL IsChild() override { return m_strParentName.empty() ? 0 : 1; }
  BOOL IsChildOf(const common::CDwgObject* other) override;

  BOOL InitFromPart(const jobstore::CAMPartPtr& part);
  int InitPropNames(const PropertyFormat& format);
  const ShownTexts& Pending() const { return pending_; }

  std::string m_strParentName;
  std::string m_strGroupName;

 private:
  void ReadStore(const common::StringArray& names, common::StringArray& values);
  ShownTexts pending_;
};

// ---- object lists ------------------------------------------------------------------------
// The palette's operation and part nodes, with an index from the full 32-bit ID.
class PaletteObjects {
 public:
  int32_t AddBlockSetObject(std::unique_ptr<CCAMBlockSet> object);
  int32_t InsertBlockSetObject(int32_t index, std::unique_ptr<CCAMBlockSet> object);
  // Takes the object out (handed back to the caller); the remaining count.
  int32_t RemoveBlockSetObject(int32_t index, std::unique_ptr<CCAMBlockSet>* removed = nullptr);
  void RemoveAllBlockSetObjects();
  int32_t IndexOfId(int32_t id) const;
  int32_t IndexOfObject(const CCAMBlockSet* object) const;
  CCAMBlockSet* FindObjectById(int32_t id, int32_t* index = nullptr) const;
  void DeleteAllObjects();

  // Progress of a load: the text and the position (0 at the end).
  using Progress = std::function<void(const std::string& text, int32_t position)>;
  // Makes a node for every operation (one GetBlockSetsByInd pass, tools read once) and
  // every part. The progress hears 57764, then 57765 per operation, then the text given
  // as `previousText` again.
  int32_t LoadObjects(const PropertyFormat& format, const Progress& progress = {},
                      const std::string& previousText = {});
  // A new node for the operation, or null when a node with its ID was refreshed instead.
  std::unique_ptr<CCAMBlockSet> MakeBlockSetObject(const jobstore::CAMBlockSetPtr& blockSet,
                                                   bool update, int* changed,
                                                   const PropertyFormat& format,
                                                   std::optional<int32_t> index = std::nullopt,
                                                   const ToolLookup* tools = nullptr);
  std::unique_ptr<CCAMPart> MakePartObject(const jobstore::CAMPartPtr& part, bool update,
                                           int* changed, const PropertyFormat& format);
  int32_t ReloadParts(const PropertyFormat& format);

  const std::vector<std::unique_ptr<CCAMBlockSet>>& BlockSets() const { return m_blockSetObjects; }
  std::vector<std::unique_ptr<CCAMPart>>& Parts() { return m_partObjects; }

 private:
  void Reindex(int32_t from);

  std::vector<std::unique_ptr<CCAMBlockSet>> m_blockSetObjects;
  mutable std::map<int32_t, int32_t> m_idIndex;  // full 32-bit ID -> index
  std::vector<std::unique_ptr<CCAMPart>> m_partObjects;
};

// "%dh:%02dm:%2ds" of a time in minutes: 90 gives "1h:30m: 0s".
std::string OperationTimeText(double minutes);

}  // namespace ncpanel
