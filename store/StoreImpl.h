#pragma once
// The classes of the job store and the drawing walks they share. Every object answers
// from the drawing at each call: the root from the active drawing, a bound object from
// its own graphic.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Application.h"
#include "CAMProps.h"
#include "FaultPoint.h"
#include "NcJobStore.h"

namespace jobstore {

using host::GraphicPtr;

// Regeneration methods and names by which the store finds the job in the drawing.
inline constexpr const char* kPartMethod = "CAM.PART";
inline constexpr const char* kOperationMethod = "CAM.Operation";
inline constexpr const char* kToolSetName = "CAM_ToolSet";
inline constexpr const char* kToolInfo = "CAM_Tool";
inline constexpr const char* kGCodeUnitName = "CAM_GCodeUnit";
inline constexpr const char* kPartsSet = "CAMParts";
inline constexpr const char* kBlockSetsSet = "CAMBlockSets";
inline constexpr const char* kBlockSetTie = "CAMBSetTie.clsCAMBSetTie";
inline constexpr const char* kContourTie = "CAMContoursTie.clsCAMBSetTie";

// ---- Drawing walks ---------------------------------------------------------------------
bool IsLive(const GraphicPtr& g);
// A live top-level graphic of the drawing with that regeneration method.
bool IsTopLevel(const GraphicPtr& g, std::string_view method);
// Calls f on each live top-level graphic with that method, in drawing order, until f
// answers false.
void ForEachTopLevel(const host::Drawing& d, std::string_view method,
                     const std::function<bool(const GraphicPtr&)>& f);
std::vector<GraphicPtr> TopLevel(const host::Drawing& d, std::string_view method);
GraphicPtr TopLevelAt(const host::Drawing& d, std::string_view method, int32_t index);
int32_t TopLevelCount(const host::Drawing& d, std::string_view method);
// Position in job order among the graphics of that method, or -1.
int32_t JobIndex(const GraphicPtr& g, std::string_view method);
// The first live top-level graphic named `name` on "CAMCnc".
GraphicPtr FindCncGraphic(const host::Drawing& d, std::string_view name);
// The first live top-level operation whose CAM_BlockSetActive is 1 or -1, else null. The
// answer is kept while no operation joins, leaves or changes that flag, so that asking
// again (each insertion does) is no walk of the job.
GraphicPtr SelectedOperationGraphic(const host::Drawing& d);
// Keeps that answer across the insertion of one operation that is not selected itself:
// made just before the insertion, told of the operation once it is in.
class SelectionAcrossInsert {
 public:
  explicit SelectionAcrossInsert(const host::Drawing& d);
  void Inserted(const GraphicPtr& op) const;

 private:
  const host::Graphics& collection_;
  bool kept_;
  int32_t count_;
  uint64_t flags_;
};
// Keeps that answer across the write of one operation's CAM_BlockSetActive (choosing an
// operation deselects one and selects another: no walk of the job for either): made just
// before the write, told once it is written.
class SelectionFlagWrite {
 public:
  explicit SelectionFlagWrite(const GraphicPtr& op);
  void Written() const;

 private:
  GraphicPtr op_;
  const host::Graphics* collection_ = nullptr;
  bool kept_ = false;
  uint64_t flags_ = 0;
};
// The first part whose CAM_PartActive is non-zero, else the first part, else null.
GraphicPtr SelectedPartGraphic(const host::Drawing& d);
// Adds every missing CAM layer with its options.
void AddCamLayers(host::Drawing& d);
// Ties `subordinate` to `subject` (the same graphic for a self tie) through the server
// `progId`, whether or not the server is registered yet; the server's AddTie is called when
// it is. A pair already tied by that server is left as it is.
// Runs the operation graphic's regeneration method (Graphic::Update), so that its display
// and run time follow what just changed. While an undo record is open the operation and its
// contours join it first: what the method changes is undone with the change itself.
void RegenerateDisplay(const GraphicPtr& op);
void AttachTie(host::Drawing& d, const GraphicPtr& subject, const GraphicPtr& subordinate,
               const char* progId);
// The drawing's units: 1 inch, 2 metric.
int32_t UnitsSystem(const host::Drawing& d);

// ---- Undo ------------------------------------------------------------------------------
// The undo record the store writes into: the one that is open, or one of its own with an
// empty name, closed by Commit (and reverted when the change fails before that).
class UndoScope {
 public:
  // With `record` false nothing is recorded: changes of graphics that are not in the job
  // (free graphics a store object made and still fills) are no undo step.
  explicit UndoScope(host::Drawing& d, bool record = true);
  ~UndoScope();
  UndoScope(const UndoScope&) = delete;
  UndoScope& operator=(const UndoScope&) = delete;
  void Added(const GraphicPtr& g) { Enter(g, host::UndoAction::Added); }
  void Modified(const GraphicPtr& g) { Enter(g, host::UndoAction::Modified); }
  void Deleted(const GraphicPtr& g) { Enter(g, host::UndoAction::Deleted); }
  void Commit();

 private:
  void Enter(const GraphicPtr& g, host::UndoAction action) {
    if (record_) record_->AddGraphic(g, action);
  }
  std::shared_ptr<host::UndoRecord> record_;
  bool own_ = false;
  bool done_ = false;
};

// ---- Properties ------------------------------------------------------------------------
// A property of a graphic, empty when the graphic is null or no longer live.
com::Variant ReadProperty(const GraphicPtr& g, std::string_view name);
// Writes a property with the key typing rule; refuses a graphic that is null or no longer
// in the drawing (E_UNEXPECTED naming `who`).
bool WriteProperty(const GraphicPtr& g, std::string_view name, const com::Variant& value,
                   std::string_view who);
void RequireLive(const GraphicPtr& g, std::string_view who);
// A 32-bit value of a property, or `def` when missing or not a number.
int32_t ReadInt(const GraphicPtr& g, std::string_view name, int32_t def = 0);
// A property as a boolean; false when missing or not a boolean or number.
bool ReadBool(const GraphicPtr& g, std::string_view name);
// "12:15:" -> {12, 15}; parts that are not positive 32-bit numbers are skipped.
std::vector<int32_t> ParseIdList(std::string_view text);
std::string JoinIdList(const std::vector<int32_t>& ids);

// A graphic an object made by Init and kept to itself: removed from the drawing when it
// never joined the job and nobody else holds it, so that making and dropping store
// objects leaves the drawing as it was.
void DropIfUnused(GraphicPtr& g);
// The active drawing of the host application of this process.
std::shared_ptr<host::Drawing> ActiveDrawing();
// Shows a message through the message sink.
void ShowStoreMessage(const std::string& text, const std::string& title);

// ---- Classes ---------------------------------------------------------------------------
// The graphic a store object is bound to. A graphic the object made itself by Init is
// dropped again on unbinding when it never joined the job.
class BoundGraphic {
 protected:
  ~BoundGraphic() { Unbind(); }
  // Drops the binding, and the graphic when Init made it and it went nowhere.
  void Unbind() {
    if (made_) DropIfUnused(g_);
    g_.reset();
    made_ = false;
  }
  GraphicPtr g_;
  bool made_ = false;  // g_ was made by Init
};

class CAMGCodeUnitImpl : public CAMGCodeUnit {
 public:
  std::string ClassName() const override { return "NcJobStore.CAMGCodeUnitImpl"; }
  void Bind(GraphicPtr g) { g_ = std::move(g); }
  int32_t ID() const override { return g_ ? g_->ID() : 0; }
  com::Variant GetPropertyByName(std::string_view name) const override {
    return ReadProperty(g_, name);
  }
  // The unit's name and layer are how the store finds it; they are not written.
  bool SetPropertyByName(std::string_view name, const com::Variant& value) override;

 private:
  GraphicPtr g_;
};

class CAMToolImpl : public CAMTool, private BoundGraphic {
 public:
  std::string ClassName() const override { return progid::kCAMTool; }
  void Bind(GraphicPtr g) { g_ = std::move(g); }
  void Init(const GraphicPtr& graphic = nullptr) override;
  std::string Name() const override;
  void SetName(const std::string& name) override;
  int32_t ID() const override { return g_ ? g_->ID() : 0; }
  void SetID(int32_t id) override;
  int32_t Position() const override;
  void SetPosition(int32_t position) override;
  std::string TableName() const override;
  int32_t GetPropNames(com::Variant& names) const override;
  int32_t GetProps(com::Variant& values) const override;
  void SetProps(int32_t count, const com::Variant& names, const com::Variant& values) override;
  com::Variant GetPropByName(std::string_view name) const override {
    com::FaultPoint("tool read");
    return ReadProperty(g_, name);
  }
  void SetPropByName(std::string_view name, const com::Variant& value) override;
  bool CanDo(std::string_view operation) const override;
  GraphicPtr GetGraphic() const override { return g_; }

 private:
  std::vector<std::string> OrderedNames() const;
};

class CAMToolSetImpl : public CAMToolSet, private BoundGraphic {
 public:
  std::string ClassName() const override { return progid::kCAMToolSet; }
  void Bind(GraphicPtr g) { g_ = std::move(g); }
  void Init(const GraphicPtr& graphic = nullptr) override;
  std::string Name() const override;
  void SetName(const std::string& name) override;
  int32_t ID() const override { return g_ ? g_->ID() : 0; }
  int32_t ToolCount() const override;
  CAMToolPtr GetToolByInd(int32_t index) const override;
  CAMToolPtr GetToolByID(int32_t id) const override;
  CAMToolPtr GetToolByPosition(int32_t position) const override;
  CAMToolPtr GetSelectedTool() const override;
  void AddTool(const CAMToolPtr& tool) override;
  void Clear() override;
  void Delete() override;
  bool SelectToolByInd(int32_t index) override;
  bool SelectToolByID(int32_t id) override;
  bool SelectToolByPosition(int32_t position) override;
  com::Variant GetPropertyByName(std::string_view name) const override;
  bool SetPropertyByName(std::string_view name, const com::Variant& value) override;
  GraphicPtr GetGraphic() const override { return g_; }

  // The live tool graphics in child order.
  std::vector<GraphicPtr> Tools() const;
  // Adds the machine keys the graphic lacks, with their defaults; never changes a value.
  static void CompleteMachineKeys(const GraphicPtr& g);

 private:
  bool SelectTool(const GraphicPtr& tool);
};

class CAMPartImpl : public CAMPart, private BoundGraphic {
 public:
  std::string ClassName() const override { return progid::kCAMPart; }
  void Bind(GraphicPtr g) { g_ = std::move(g); }
  void Init(const GraphicPtr& graphic = nullptr) override;
  int32_t ID() const override { return g_ ? g_->ID() : 0; }
  std::string Name() const override;
  void SetName(const std::string& name) override;
  com::Variant GetPropertyByName(std::string_view name) const override {
    com::FaultPoint("store read");
    return ReadProperty(g_, name);
  }
  bool SetPropertyByName(std::string_view name, const com::Variant& value) override;
  GraphicPtr GetGraphic() const override { return g_; }
  bool AddBodyToPart(const CAMBlockSetPtr& blockSet) override;
  void ShowToolpath(bool show) override;
  void ShowRemovedMaterial(bool show) override;

  // Replaces the child "PartBlank" by the blank the part's keys describe.
  static void BuildBlank(const GraphicPtr& part, UndoScope* undo);
};

class CAMBlockSetImpl : public CAMBlockSet, private BoundGraphic {
 public:
  std::string ClassName() const override { return progid::kCAMBlockSet; }
  void Bind(GraphicPtr g) { g_ = std::move(g); }
  void Init(const GraphicPtr& graphic = nullptr) override;
  int32_t ID() const override { return g_ ? g_->ID() : 0; }
  int32_t Index() const override;
  void SetIndex(int32_t index) override;
  com::Variant GetPropertyByName(std::string_view name) const override {
    com::FaultPoint("store read");
    return ReadProperty(g_, name);
  }
  bool SetPropertyByName(std::string_view name, const com::Variant& value) override;
  bool AddContourGraphics(const std::shared_ptr<host::GraphicSet>& set) override;
  com::Variant ContourIDs() const override;
  void SetContourIDs(const com::Variant& ids) override;
  std::shared_ptr<host::GraphicSet> ContourGraphics() const override;
  GraphicPtr GetGraphic() const override { return g_; }
  std::shared_ptr<host::Graphics> GetToolPathGraphics() const override;
  void AddToolPathGraphic(const GraphicPtr& toolpath) override;
  CAMPartPtr GetPart() const override;
  bool Update(bool bUpdToolPath, bool bUseUndo) override;
  std::optional<std::string> StoredReferenceRefusal() const override;
  std::optional<com::Failure> UpdateFailure() const override { return updateFailure_; }
  void MarkUpdateFailure(const std::string& cause) override;
  void LinkContours() override;
  void ShowToolpath(bool show) override;
  void ShowRemovedMaterial(bool show) override;
  void ShowToolPathSegment(int32_t line, bool& result) override;

  // LinkContours with its changes entered into an undo record.
  void LinkContours(UndoScope* undo);

 private:
  // The part of StoredReferenceRefusal that names a value the operation lacks.
  std::optional<std::string> MissingValueRefusal() const;
  std::optional<com::Failure> updateFailure_;
};

class NcJobStoreImpl : public NcJobStore {
 public:
  std::string ClassName() const override { return progid::kNcJobStore; }

  int32_t GetPartsCount() const override;
  CAMPartPtr GetPartByInd(int32_t index) const override;
  CAMPartPtr GetPartByID(int32_t id) const override;
  CAMPartPtr GetSelectedPart() const override;
  bool SelectPartByID(int32_t id, bool flag) override;
  CAMPartPtr InsertPart(const CAMPartPtr& part, const com::Variant& before = {},
                        const com::Variant& after = {}) override;

  int32_t GetBlockSetsCount() const override;
  CAMBlockSetPtr GetBlockSetByInd(int32_t index) const override;
  int32_t GetBlockSetsByInd(int32_t start, int32_t end, com::Variant& blockSets) const override;
  CAMBlockSetPtr GetBlockSetByID(int32_t id) const override;
  CAMBlockSetPtr GetBlockSetFromPoint(const std::shared_ptr<host::View>& view, double x, double y,
                                      com::Variant* toolpathID = nullptr) const override;
  CAMBlockSetPtr GetSelectedBlockSet() const override;
  bool SelectBlockSetByID(int32_t id, const com::Variant& state) override;
  bool SelectBlockSetByInd(int32_t index, const com::Variant& state) override;
  bool InsertBlockSet(const CAMBlockSetPtr& blockSet, const com::Variant& before = {},
                      const com::Variant& after = {}) override;
  void RemoveBlockSetByID(int32_t id) override;

  CAMToolSetPtr GetToolSet() override;
  int32_t AddToolSet(const CAMToolSetPtr& toolSet) override;
  CAMGCodeUnitPtr GetGCodeUnit() const override;
  int32_t GetPartMaterialsList(com::Variant& names, com::Variant& minHB, com::Variant& maxHB,
                               com::Variant& defHB) override;

  com::Variant GetPropertyByName(std::string_view name) override;
  bool SetPropertyByName(std::string_view name, const com::Variant& value) override;
  bool GetWorkCoordOffset(std::string_view name, double& x, double& y, double& z) const override;
  bool SetWorkCoordOffset(std::string_view name, double x, double y, double z) override;
  void ShowToolpath(bool show) override;
  void ShowRemovedMaterial(bool show) override;
  std::shared_ptr<host::UndoRecord> AddUndoRecord(std::string_view name) override;
  void CloseUndoRecord(const std::shared_ptr<host::UndoRecord>& record) override;
  void DeleteUndoRecord(const std::shared_ptr<host::UndoRecord>& record) override;
  void RevertUndoRecord(const std::shared_ptr<host::UndoRecord>& record) override;
  void UndoAddBlockSetForModify(const std::shared_ptr<host::UndoRecord>& record,
                                const CAMBlockSetPtr& blockSet, GraphicPtr& copy) override;
  void UndoAddPartForModify(const std::shared_ptr<host::UndoRecord>& record, const CAMPartPtr& part,
                            GraphicPtr& copy) override;

 private:
  GraphicPtr ToolSetGraphic(const host::Drawing& d) const;
  void AddForModify(const std::shared_ptr<host::UndoRecord>& record, const GraphicPtr& g,
                    GraphicPtr& copy);
};

CAMPartPtr BindPart(const GraphicPtr& g);
CAMBlockSetPtr BindBlockSet(const GraphicPtr& g);
CAMToolPtr BindTool(const GraphicPtr& g);

}  // namespace jobstore
