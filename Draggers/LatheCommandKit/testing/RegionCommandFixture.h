#pragma once
// The region commands' test kit: the lathe command fixture shown by a scripted host with the
// palette recorded, the recording setup object and one region command registered, the
// helpers every region command test uses (entries, local menu, operations), and an engine
// that logs the hand-over and computes through the real engine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HostBuilders.h"
#include "LatheCommandFixture.h"
#include "ObjectFactory.h"
#include "OperationEngine.h"
#include "RecordingSetup.h"
#include "RegionCommand.h"
#include "ScriptedHost.h"

namespace lathecmd::testing {

// The real engine `Real`, with every SetParameter logged ("name=value", "(i4)" before a
// 32-bit integer) and Do's answer settable. `Tag` keeps the logs of two commands apart.
template <class Real, class Tag = Real>
class RecordingEngine : public engines::OperationEngine {
 public:
  static std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
  }
  // Do answers false.
  static bool& Refuse() {
    static bool refuse = false;
    return refuse;
  }
  // Do answers true without computing: for runs whose command side is tested on regions
  // the tool cannot machine.
  static bool& Pretend() {
    static bool pretend = false;
    return pretend;
  }
  static std::unique_ptr<com::ObjectFactory::ScopedRegistration> Register(const std::string& progId) {
    Calls().clear();
    Refuse() = false;
    Pretend() = false;
    return std::make_unique<com::ObjectFactory::ScopedRegistration>(
        progId, "", [] { return std::make_shared<RecordingEngine>(); });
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

  // The names of the logged calls, in order.
  static std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const auto& c : Calls()) out.push_back(c.substr(0, c.find('=')));
    return out;
  }

 private:
  Real real_;
};

// The lathe job with the command of `path` registered; `toolPosition` is selected.
class RegionCommandTest : public LatheCommandTest {
 public:
  RegionCommandTest(std::string path, std::string progId, int32_t toolPosition)
      : path_(std::move(path)), progId_(std::move(progId)), toolPosition_(toolPosition) {}

  void SetUp() override {
    LatheCommandTest::SetUp();
    setup_.reset();  // a case table's next SetUp: the stand-in registers afresh
    setup_ = cmdkit::testing::RecordingSetup::Register();
    toolSet_->SelectToolByPosition(toolPosition_);
    host.ClearLog();
    // Once per host: a second recorder would give the first one's registration back.
    if (!paletteRecorded_) host.RecordPaletteEvents();
    paletteRecorded_ = true;
    host.AdoptDrawing(d_);
    host.SetView(kViewWidth, kViewHeight, kViewScale, {kViewCentreX, 0, 0});
    if (!host.App().Tools().Find(path_)) host.Register(progId_);
  }

  jobstore::NcJobStore& Store() { return *store_; }
  host::Drawing& Dwg() { return *d_; }
  RegionCommand& Region() { return dynamic_cast<RegionCommand&>(*Tool().Command()); }
  host::Tool& Tool() { return *host.App().Tools().Find(path_); }
  host::ToolProperties& Properties() { return Tool().Properties(); }
  com::Variant Entry(const std::string& name) { return Properties().Item(name)->Value(); }
  void SetEntry(const std::string& name, const com::Variant& v) { Properties().Item(name)->SetValue(v); }
  // A point of the view off the blank, where the local menu opens.
  static constexpr host::Point3 kMenuPoint{90, 60, 0};
  bool Menu(const std::string& caption) {
    return host.RightClick(kMenuPoint).has_value() && host.ChooseLocalMenu(caption);
  }
  std::vector<bool> MenuEnabled() {
    std::vector<bool> out;
    if (auto menu = host.RightClick(kMenuPoint))
      for (const auto& item : menu->items) out.push_back(item.enabled);
    host.ChooseLocalMenu(-1);
    return out;
  }
  int32_t Operations() const { return d_->Graphics().Query("RegenMethod=CAM.Operation")->Count(); }
  // The host's log as one text, for failure messages.
  std::string LogText() const {
    std::string log;
    for (const auto& line : host.Lines()) log += line + "\n";
    return log;
  }
  // A polyline through the points, named.
  host::GraphicPtr AddPolyline(const Points& pts, const std::string& name) {
    host::testing::PolylineBuilder b(d_->Graphics());
    b.MoveTo(pts[0].first, pts[0].second);
    for (size_t i = 1; i < pts.size(); ++i) b.LineTo(pts[i].first, pts[i].second);
    b.Graphic()->SetName(name);
    return b.Graphic();
  }

  host::testing::ScriptedHost host;
  std::unique_ptr<com::ObjectFactory::ScopedRegistration> setup_;

 private:
  std::string path_, progId_;
  int32_t toolPosition_;
  bool paletteRecorded_ = false;
};

}  // namespace lathecmd::testing
