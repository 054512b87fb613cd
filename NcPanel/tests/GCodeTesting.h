#pragma once
// What the G-code pane's tests share: a generator that records the palette's calls and
// hands them to the real generator, or answers Apply as told, put in the factory under
// the generator's class id for the object's lifetime.
#include <QPlainTextEdit>
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "GCGenerator.h"
#include "GCodeRoutines.h"
#include "ObjectFactory.h"
#include "PaletteFixture.h"

namespace ncpanel::testing {

struct GeneratorLog {
  std::vector<std::string> calls;
  // What Apply's reading of the code answers: success or the failure text.
  bool applySucceeds = true;
  std::string applyError = "Line 3: unknown word \"Q\"";
  int32_t applyIndex = -99;
  std::string applyRecordName;  // the drawing's open record at that moment
  int generation = 0;           // raise to make GetGCode fail
};

class RecordingGenerator : public com::Object {
 public:
  explicit RecordingGenerator(std::shared_ptr<GeneratorLog> log)
      : log_(std::move(log)), real_(std::make_shared<ncpostgen::CGCGenerator>()) {}
  std::string ClassName() const override { return ncpostgen::kProgId; }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;

 private:
  std::shared_ptr<GeneratorLog> log_;
  std::shared_ptr<ncpostgen::CGCGenerator> real_;
};

class ScopedRecordingGenerator {
 public:
  ScopedRecordingGenerator();
  std::shared_ptr<GeneratorLog> log = std::make_shared<GeneratorLog>();

 private:
  com::ObjectFactory::ScopedRegistration registration_;
};

class GCodePaneTest : public PaletteTest {
 protected:
  void SetUp() override;
  QTreeWidgetItem* PartItem() { return Dlg().Tree()->topLevelItem(0); }
  int32_t IdOf(QTreeWidgetItem* item) {
    return static_cast<int32_t>(
        dynamic_cast<CCAMBlockSet*>(Dlg().Tree()->GetItemDwgObject(item))->m_nID);
  }
  void Select(QTreeWidgetItem* item) {
    Dlg().SelectNodeItem(item);
    Pump();
  }
  std::string PaneText() { return ToLf(Dlg().GCodeEditor().GetText()); }
  // What the generator alone gives for these operations: a program of their code and
  // its end.
  std::string Program(const std::vector<int32_t>& ids);
  // The text window of the editor control, where the user types.
  QPlainTextEdit* TextWindow();
  // Replaces the first `from` in the pane by `to`, as the user's typing would.
  void Type(const std::string& from, const std::string& to);

  std::vector<QTreeWidgetItem*> operations;
};

std::string ReadWhole(const std::filesystem::path& path);

}  // namespace ncpanel::testing
