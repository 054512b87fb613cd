/*
 * Plays both ends of the CNC-setup hand-off without opening a setup. HostTool fills a menu path in
 * the host's command list and counts its runs; CncSetupObject takes late-bound calls by name,
 * keeps what it was given and stays open until a test calls Finish. Finish stores the chosen
 * control in the host tool's properties and then fires the event whose sinks learn that the setup
 * is over.
 */
#pragma once
// Stand-ins for what the wizard hands off to: a host tool of a given menu path, and a
// CNC-setup tool object that records its calls and ends when the test says.
#include <functional>
#include <string>
#include <vector>

#include "CncSetupTool.h"
#include "HostTool.h"
#include "Tools.h"

namespace progfiles::test::standIn {

class HostTool : public com::Object, public host::IHostTool {
 public:
  explicit HostTool(std::string path, std::function<void()> run = {})
      : path_(std::move(path)), run_(std::move(run)) {}
  int32_t GetToolInfo(com::Variant& CommandNames, com::Variant& MenuCaptions,
                      com::Variant& StatusPrompts, com::Variant& ToolTips, com::Variant& Enabled,
                      com::Variant& WantsUpdates) override {
    // Each answer is an array with one element per command. A single command makes six arrays of
    // length one, which matches the 1 returned below.
    auto one = [](com::Variant v) { return com::Variant(std::vector<com::Variant>{std::move(v)}); };
    CommandNames = one(com::Variant(path_));
    MenuCaptions = one(com::Variant("Stand-in"));
    StatusPrompts = one(com::Variant("Stand-in"));
    ToolTips = one(com::Variant("Stand-in"));
    Enabled = one(com::Variant(true));
    WantsUpdates = one(com::Variant(false));
    return 1;
  }
  bool UpdateToolStatus(const std::shared_ptr<host::Tool>&, bool& Enabled, bool& Checked) override {
    Enabled = true;
    Checked = false;
    return true;
  }
  bool Run(const std::shared_ptr<host::Tool>&) override {
    ++runs;
    if (run_) run_();
    return true;
  }
  std::string ClassName() const override { return "StandInHostTool"; }
  int runs = 0;

 private:
  std::string path_;
  std::function<void()> run_;
};

class CncSetupObject : public ncsetup::ICncSetupTool {
 public:
  com::EventSource<ncsetup::ICncSetupSink>& Finished() override { return finished_; }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override {
    // Both lists grow by one entry per recorded call, so calls[i] and tools[i] describe the same
    // call; a call without arguments keeps its place with a null tool. RunEx with FANUC as second
    // argument is recorded as "RunEx FANUC". Other names go to the base object.
    if (name == "Initialize" || name == "RunEx") {
      std::string call(name);
      if (name == "RunEx" && args.size() > 1) call += " " + args[1].ToString();
      calls.push_back(call);
      tools.push_back(args.empty() ? nullptr : args[0].ToObject());
      return com::Variant(true);
    }
    return com::Object::Invoke(name, kind, args);
  }
  // The setup ends: the choice goes into the host tool, then the end is told.
  void Finish(const std::shared_ptr<host::Tool>& hostTool, const std::string& control) {
    if (hostTool) {
      if (auto entry = hostTool->Properties().Find("CAM_CNCControl"))
        entry->SetValue(com::Variant(control));
      else
        hostTool->Properties().Add("CAM_CNCControl", com::Variant(control));
    }
    finished_.Fire(1, [&](ncsetup::ICncSetupSink& sink) { sink.SetupFinished(control); });
  }
  std::string ClassName() const override { return "StandInCncSetupTool"; }
  std::vector<std::string> calls;
  std::vector<std::shared_ptr<com::Object>> tools;

 private:
  com::EventSource<ncsetup::ICncSetupSink> finished_;
};

}  // namespace progfiles::test::standIn
