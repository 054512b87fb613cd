#pragma once
// The grooving command's test job: the lathe command fixture (part "Bar", blank
// (0, 0)-(100, 25), tools T1 to T5) with T2 "Groove" selected, shown by a scripted host
// with the palette recorded and the command registered; the groove contour G; and a
// recording engine that logs the hand-over and computes through the real grooving engine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Groove.h"
#include "GroovingCmd.h"
#include "HostBuilders.h"
#include "LatheCommandFixture.h"
#include "ObjectFactory.h"
#include "RecordingSetup.h"
#include "ScriptedHost.h"

namespace groovecmd::testing {

inline constexpr const char* kPath = "&CAM|&Functions|Lathe &Groove";

// The real engine, with every SetParameter logged ("name=value") and Do's answer settable.
class RecordingGroove : public engines::OperationEngine {
 public:
  static std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
  }
  static bool& Refuse() {
    static bool refuse = false;
    return refuse;
  }
  // Do answers true without computing: for runs whose command side is tested on regions
  // the blade cannot groove.
  static bool& Pretend() {
    static bool pretend = false;
    return pretend;
  }
  static std::unique_ptr<com::ObjectFactory::ScopedRegistration> Register() {
    Calls().clear();
    Refuse() = false;
    Pretend() = false;
    return std::make_unique<com::ObjectFactory::ScopedRegistration>(
        kEngineProgId, "", [] { return std::make_shared<RecordingGroove>(); });
  }

  bool SetParameter(const std::string& name, const com::Variant& value) override {
    std::string text = name + "=";
    if (value.Type() == com::VarType::I4) text += "(i4)";
    text += value.IsEmpty() ? "" : value.ToString();
    Calls().push_back(text);
    return real_.SetParameter(name, value);
  }
  com::Variant GetParameter(const std::string& name) override { return real_.GetParameter(name); }
  bool SetParameters(jobstore::CAMBlockSet& bs) override { return real_.SetParameters(bs); }
  jobstore::CAMBlockSetPtr CreateBlockSet(host::GraphicSet& set) override { return real_.CreateBlockSet(set); }
  bool Do(jobstore::CAMBlockSet& bs) override { return !Refuse() && (Pretend() || real_.Do(bs)); }
  bool UpdateBlockSet(jobstore::CAMBlockSet& bs, bool upd) override { return real_.UpdateBlockSet(bs, upd); }
  com::Variant GetUseUndo() const override { return real_.GetUseUndo(); }
  void SetUseUndo(const com::Variant& v) override { real_.SetUseUndo(v); }

 private:
  grooving::Groove real_;
};

class GrooveTest : public lathecmd::testing::LatheCommandTest {
 public:
  void SetUp() override {
    LatheCommandTest::SetUp();
    grooving::RegisterNcGrooving(com::ObjectFactory::Instance());
    RegisterNcGroovingCmd();
    setup_.reset();  // a case table's next SetUp: the stand-in registers afresh
    setup_ = cmdkit::testing::RecordingSetup::Register();
    toolSet_->SelectToolByPosition(2);
    host.ClearLog();
    // Once per host: a second recorder would give the first one's registration back.
    if (!paletteRecorded_) host.RecordPaletteEvents();
    paletteRecorded_ = true;
    host.AdoptDrawing(d_);
    host.SetView(lathecmd::testing::kViewWidth, lathecmd::testing::kViewHeight, lathecmd::testing::kViewScale,
                 {lathecmd::testing::kViewCentreX, 0, 0});
    if (!host.App().Tools().Find(kPath)) host.Register(kProgId);
  }

  jobstore::NcJobStore& Store() { return *store_; }
  host::Drawing& Dwg() { return *d_; }
  WFGrooveTool& Command() { return dynamic_cast<WFGrooveTool&>(*Tool().Command()); }
  host::Tool& Tool() { return *host.App().Tools().Find(kPath); }
  host::ToolProperties& Properties() { return Tool().Properties(); }
  com::Variant Entry(const std::string& name) { return Properties().Item(name)->Value(); }
  void SetEntry(const std::string& name, const com::Variant& v) { Properties().Item(name)->SetValue(v); }
  bool Menu(const std::string& caption) {
    return host.RightClick(host::Point3{90, 60, 0}).has_value() && host.ChooseLocalMenu(caption);
  }
  std::vector<bool> MenuEnabled() {
    std::vector<bool> out;
    if (auto menu = host.RightClick(host::Point3{90, 60, 0}))
      for (const auto& item : menu->items) out.push_back(item.enabled);
    host.ChooseLocalMenu(-1);
    return out;
  }
  int32_t Operations() const { return d_->Graphics().Query("RegenMethod=CAM.Operation")->Count(); }

  // G: (40, 30)-(40, 20)-(50, 20)-(50, 30), across the blank's top.
  host::GraphicPtr AddG() {
    host::testing::PolylineBuilder b(d_->Graphics());
    b.MoveTo(40, 30).LineTo(40, 20).LineTo(50, 20).LineTo(50, 30);
    b.Graphic()->SetName("G");
    return b.Graphic();
  }
  // Run, pick G and click the groove region.
  host::GraphicPtr PickGroove() {
    auto g = AddG();
    EXPECT_TRUE(host.Run(kPath));
    host.Click(host::Point3{40, 22, 0});
    host.Move(host::Point3{45, 22.5, 0});
    host.Click(host::Point3{45, 22.5, 0});
    return g;
  }

  host::testing::ScriptedHost host;
  std::unique_ptr<com::ObjectFactory::ScopedRegistration> setup_;
  bool paletteRecorded_ = false;
};

}  // namespace groovecmd::testing
