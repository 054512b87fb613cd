// A whole job's program in the editor: the plate example's operations turned into code the
// way the palette asks for it, appended block set by block set.
#include <gtest/gtest.h>

#include <QApplication>

#include "Application.h"
#include "GCGenerator.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "NcProgramEditorCtrl.h"
#include "ObjectFactory.h"
#include "SyntaxColours.h"

namespace {

using com::Variant;

QApplication& App() {
  static int argc = 1;
  static char name[] = "editor-program-tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

TEST(EditorWholeProgram, ThePlateProgramShowsWithEveryCharacterInItsClassColour) {
  App();
  jobstore::RegisterNcJobStore();
  ncpostgen::RegisterNcPostGen();
  auto app = host::Application::Instance();
  auto d = app->OpenDrawing(std::string(KCAM_SOURCE_ROOT) + "/examples/plate.kcd");
  ASSERT_TRUE(d);
  auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  ASSERT_GT(store->GetBlockSetsCount(), 1);
  auto generator = com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);

  nceditor::CNcProgramEditorCtrl editor;
  std::string program;
  std::vector<Variant> classes;  // one per byte of the program
  auto append = [&](const Variant& result) {
    ASSERT_TRUE(result.IsArray());
    const auto& parts = result.ArrayRef();
    ASSERT_GE(parts.size(), 2u);
    ASSERT_TRUE(parts[0].IsString());
    const std::string& text = parts[0].StringRef();
    ASSERT_TRUE(parts[1].IsArray());
    ASSERT_EQ(parts[1].ArrayRef().size(), text.size()) << "one class per byte";
    program += text;
    classes.insert(classes.end(), parts[1].ArrayRef().begin(), parts[1].ArrayRef().end());
    EXPECT_TRUE(editor.AddText(result));
  };
  generator->Finish(nullptr, nullptr);
  for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i) {
    Variant result;
    generator->GetGCode(store->GetBlockSetByInd(i), nullptr, &result);
    append(result);
  }
  Variant tail;
  generator->Finish(nullptr, &tail);
  if (tail.IsArray()) append(tail);

  ASSERT_GT(program.size(), 100u);
  // The view keeps a line end as one character: the program's CR LF read back as LF.
  std::string lf;
  for (size_t i = 0; i < program.size(); ++i)
    if (!(program[i] == '\r' && i + 1 < program.size() && program[i + 1] == '\n')) lf += program[i];
  EXPECT_EQ(editor.GetText(), lf);
  EXPECT_FALSE(editor.CanUndo());

  // Every character takes the colour of its byte's class (the program is plain ASCII, so
  // bytes and characters agree); a line end is one character as the view counts.
  nceditor::ClassPalette palette;
  int position = 0;
  int wrong = 0;
  for (size_t i = 0; i < program.size(); ++i, ++position) {
    if (program[i] == '\r') {
      --position;
      continue;
    }
    if (program[i] == '\n') continue;
    ASSERT_LT(static_cast<unsigned char>(program[i]), 0x80u);
    int cls = classes[i].ToI4();
    ASSERT_GE(cls, 0);
    ASSERT_LT(cls, nceditor::kClassCount);
    if (!(editor.ColourAt(position) == palette.colours[cls]) && ++wrong <= 5)
      ADD_FAILURE() << "character " << i << " '" << program[i] << "' of class " << cls;
  }
  EXPECT_EQ(wrong, 0);
  app->CloseDrawing(d);
}

}  // namespace
