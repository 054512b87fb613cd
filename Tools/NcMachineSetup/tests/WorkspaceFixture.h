#pragma once
// A private CAM folder with the shipped code systems, a recording message sink and a
// workspace over the folder, plus snapshots of the folder's files for "nothing changed".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "CodeSystemWorkspace.h"
#include "MessageSink.h"
#include "NcPostApi.h"
#include "TestSupport.h"

namespace ncsetup::test {

using Snapshot = std::map<std::string, std::string>;

// Every file under the folder (relative path -> content); folders as "<dir>".
inline Snapshot TakeSnapshot(const fs::path& folder) {
  Snapshot out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    std::string rel = fs::relative(e.path(), folder).string();
    out[rel] = e.is_directory() ? "<dir>" : testsupport::ReadText(e.path());
  }
  return out;
}

// The library's dump of a code-system file, or "<unreadable>".
inline std::string DumpOf(const fs::path& path) {
  CGCodeSystem* cs = gcGCodeSystemCreate(path.string());
  if (!cs) return "<unreadable>";
  std::string text = testsupport::Dump(*cs);
  gcGCodeSystemRelease(cs);
  return text;
}

class WorkspaceTest : public ::testing::Test {
 protected:
  void SetUp() override { gcSeedNameGenerator(7); }

  fs::path Systems() const { return cam.Systems(); }
  fs::path File(const std::string& name) const { return cam.Systems() / name; }

  // Scan, back up and open, as the sheet does.
  void Start(const std::string& open = "FANUC", KindFilter filter = KindFilter::All,
             bool inch = false) {
    ws.SetKindFilter(filter);
    ws.SetInch(inch);
    ws.Scan(Systems());
    ws.MakeBackups();
    ws.Open(open);
  }

  std::vector<ui::RecordingSink::Box> Boxes() const { return sink->Boxes(); }

  // The tables of these tests list the three systems FANUC, FANUC-LATHE and LINUXCNC; the
  // CAM folder's other systems are left out of the copy.
  struct ThreeSystems : testsupport::CamFolder {
    ThreeSystems() { fs::remove(Systems() / "LINUXCNC-LATHE.gcs"); }
  };
  ThreeSystems cam;
  std::shared_ptr<ui::RecordingSink> sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped{sink};
  CodeSystemWorkspace ws;
};

}  // namespace ncsetup::test
