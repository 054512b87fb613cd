/*
 * Brings up the plate example for the G-code tests and lets them watch or fail the generator.
 * While a recorder is registered, generators created through the factory log the calls of the code
 * road and forward what they do not answer themselves. It has to be registered before the action
 * under test. Program uses a real generator of its own, so a failure set on the recorder cannot
 * spoil the expected text.
 */
#include "GCodeTesting.h"

#include <fstream>
#include <sstream>

#include "Application.h"
#include "ComError.h"
#include "GCodeRoutines.h"

namespace ncpanel::testing {

com::Variant RecordingGenerator::Invoke(std::string_view name, com::InvokeKind kind,
                                        std::vector<com::Variant>& args) {
  // The G-code road's calls; the store asks the generator for other things too.
  if (name == "Finish" || name == "GetGCode" || name == "GetBlockSetFromGCode")
    log_->calls.emplace_back(name);
  if (name == "GetGCode" && log_->generation != 0)
    throw com::ComError(ncpostgen::kGeneratorError, "no code", ncpostgen::kProgId);
  if (name == "GetBlockSetFromGCode") {
    log_->applyIndex = args.size() > 2 ? args[2].ToI4() : -99;
    // The open record is read during the call, as Apply has closed it by the time a test can look.
    const auto d = host::Application::Instance()->ActiveDrawing();
    const auto open = d ? d->OpenUndoRecord() : nullptr;
    log_->applyRecordName = open ? open->Name() : std::string();
    if (!log_->applySucceeds) {
      // The message goes out both in the error argument and in the exception, so a caller may read
      // either.
      if (args.size() > 4) args[4] = com::Variant(log_->applyError);
      throw com::ComError(ncpostgen::kGeneratorError, log_->applyError, ncpostgen::kProgId);
    }
    if (args.size() > 3) args[3] = com::Variant(std::vector<com::Variant>{});
    if (args.size() > 5) args[5] = com::Variant(int32_t{0});
    return com::Variant(int32_t{0});
  }
  return real_->Invoke(name, kind, args);
}

ScopedRecordingGenerator::ScopedRecordingGenerator()
    : registration_(ncpostgen::kProgId, ncpostgen::kClsid,
                    [log = log] { return std::make_shared<RecordingGenerator>(log); }) {}

void GCodePaneTest::SetUp() {
  PaletteTest::SetUp();
  ASSERT_NE(OpenPlate(), nullptr);
  Dlg().Refresh();
  // The first state update posts one Refresh, which rebuilds the tree's items: it runs
  // now, before the tests hold items.
  Dlg().UpdateCommandStates();
  Pump();
  Dlg().OnCommand(cmd::kViewCode);
  Pump();
  // Visits a parent before its children and keeps the items that have a drawing object, so
  // operations stands in tree order.
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
    if (Dlg().Tree()->GetItemDwgObject(item)) operations.push_back(item);
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
  };
  for (int i = 0; i < Dlg().Tree()->topLevelItemCount(); ++i) walk(Dlg().Tree()->topLevelItem(i));
  ASSERT_EQ(operations.size(), 2u);
}

std::string GCodePaneTest::Program(const std::vector<int32_t>& ids) {
  auto generator = std::make_shared<ncpostgen::CGCGenerator>();
  std::shared_ptr<com::Object> object = generator;
  // Without a text to fill, this just resets the generator; the call after the loop fetches the
  // end.
  GeneratorFinish(object, nullptr);
  std::string text;
  for (int32_t id : ids) {
    GCodeText part(std::string{});
    EXPECT_TRUE(GeneratorGetGCode(object, Store()->GetBlockSetByID(id), part));
    text += TextOf(part);
  }
  GCodeText end(std::string{});
  GeneratorFinish(object, &end);
  return ToLf(text + TextOf(end));
}

QPlainTextEdit* GCodePaneTest::TextWindow() {
  return Dlg().CodeView()->findChild<QPlainTextEdit*>("view");
}

void GCodePaneTest::Type(const std::string& from, const std::string& to) {
  QPlainTextEdit* view = TextWindow();
  const int at = view->toPlainText().indexOf(QString::fromStdString(from));
  // Leaves Type alone; the calling test runs on with the failure noted.
  ASSERT_GE(at, 0) << from;
  QTextCursor c = view->textCursor();
  c.setPosition(at);
  c.setPosition(at + static_cast<int>(from.size()), QTextCursor::KeepAnchor);
  view->setTextCursor(c);
  // Replaces the selection as one undo step.
  view->textCursor().insertText(QString::fromStdString(to));
}

std::string ReadWhole(const std::filesystem::path& path) {
  // Binary keeps the line ends as written. A file that cannot be opened gives an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace ncpanel::testing
