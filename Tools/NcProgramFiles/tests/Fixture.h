#pragma once
// What the program-file tests share: the widget application, a private CAM folder and
// configuration folder, the scripted host with the tool loaded, recording file dialogs,
// a temporary folder, and the job of the tests (a metric drawing with one selected part
// and a tool set of a D10 flat end mill T1 and a D6 twist drill T2, control "FANUC").
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "FileDialogs.h"
#include "GCGenerator.h"
#include "MachineFixture.h"
#include "NcProgramFilesObj.h"
#include "ObjectFactory.h"
#include "ProgramFilesText.h"
#include "ScopedConfigDir.h"
#include "ScriptedHost.h"
#include "Settings.h"
#include "TestSupport.h"

namespace progfiles::test {

namespace fs = std::filesystem;
using com::Variant;

inline void EnsureApplication() {
  static int argc = 1;
  static char name[] = "NcProgramFilesTests";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

using testsupport::ReadText;
using testsupport::WriteText;

inline std::vector<std::string> FolderNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The job of the tests in the application's drawing (the store's drawing).
struct TestJob : machinetest::Job {
  explicit TestJob(bool withPart = true, const char* unit = "mm") : machinetest::Job(unit) {
    if (withPart) {
      // A part without its Z planes.
      part = Create<jobstore::CAMPart>(jobstore::progid::kCAMPart);
      part->Init();
      part->SetPropertyByName("CAM_PartName", Variant("P1"));
      part = store->InsertPart(part);
      store->SelectPartByID(part->ID(), true);
    }
    toolSet = AddToolSet({{1, "D10 flat end mill"}, {2, "D6 drill"}});
    toolSet->SetPropertyByName("CAM_CNCControl", Variant("FANUC"));
  }
  jobstore::CAMPartPtr part;
  jobstore::CAMToolSetPtr toolSet;
};

class ProgramFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    RegisterNcProgramFiles();
    host.Register(kProgId);
    dir = testsupport::MakeTempFolder("progfiles");
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }
  std::vector<ui::RecordingSink::Box> Boxes() { return host.Messages().Boxes(); }
  std::string Setting(const char* section, const char* entry) const {
    return settings::Profile(kComponent).GetString(section, entry);
  }
  static std::shared_ptr<ncpostgen::IGCGenerator> NewGenerator() {
    return com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
  }

  settings::ScopedConfigDir config;
  testsupport::CamFolder cam;
  host::testing::ScriptedHost host;
  std::shared_ptr<ui::RecordingFileDialogs> dialogs = std::make_shared<ui::RecordingFileDialogs>();
  ui::ScopedFileDialogs scopedDialogs{dialogs};
  fs::path dir;
};

}  // namespace progfiles::test
