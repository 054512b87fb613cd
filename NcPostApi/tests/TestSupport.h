#pragma once
// Test helpers of the G-code library: a private configuration folder for the trace file
// and a private copy of the CAM folder.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Jabber.h"

namespace testsupport {

namespace fs = std::filesystem;

// A fresh folder of the test process, removed with everything in it when the process ends.
inline fs::path MakeTempFolder(const std::string& tag) {
  struct Made {
    std::vector<fs::path> folders;
    ~Made() {
      for (const auto& f : folders) {
        std::error_code ec;
        fs::permissions(f, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(f, ec);
      }
    }
  };
  static Made made;
  fs::path base = fs::temp_directory_path() / ("kcam-gcode-" + tag + "-XXXXXX");
  std::string tmpl = base.string();
  if (!mkdtemp(tmpl.data())) return base;
  made.folders.emplace_back(tmpl);
  return made.folders.back();
}

inline std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Points KCAM_CONFIG_DIR at a fresh folder for the lifetime of the object, with a fresh
// trace state, so the trace file of one test is its own.
class TraceFolder {
 public:
  TraceFolder() : folder_(MakeTempFolder("cfg")) {
    const char* old = std::getenv("KCAM_CONFIG_DIR");
    if (old) old_ = old, hadOld_ = true;
    setenv("KCAM_CONFIG_DIR", folder_.c_str(), 1);
    CJabber::ResetTraceState();
  }
  ~TraceFolder() {
    CJabber::ResetTraceState();
    if (hadOld_)
      setenv("KCAM_CONFIG_DIR", old_.c_str(), 1);
    else
      unsetenv("KCAM_CONFIG_DIR");
    std::error_code ec;
    fs::permissions(folder_, fs::perms::owner_all, ec);
    fs::remove_all(folder_, ec);
  }
  const fs::path& Folder() const { return folder_; }
  std::string Text() const { return ReadText(folder_ / "jabber.out"); }

 private:
  fs::path folder_;
  std::string old_;
  bool hadOld_ = false;
};

}  // namespace testsupport

#include <algorithm>
#include <vector>

#include "CodeSystem.h"
#include "NcPostApi.h"

namespace testsupport {

inline fs::path SourceCamFolder() { return fs::path(KCAM_TEST_CAM_DIR); }

// A private copy of the shipped CodeSystems folder, with KCAM_HOME pointing at it, and an
// empty user data folder of its own (KCAM_DATA_DIR) beside it.
class CamFolder {
 public:
  CamFolder() : home_(MakeTempFolder("home")), data_(MakeTempFolder("data")) {
    old_ = std::getenv("KCAM_HOME") ? std::getenv("KCAM_HOME") : "";
    oldData_ = std::getenv("KCAM_DATA_DIR") ? std::getenv("KCAM_DATA_DIR") : "";
    fs::create_directories(home_ / "CodeSystems");
    for (const auto& e : fs::directory_iterator(SourceCamFolder() / "CodeSystems"))
      fs::copy_file(e.path(), home_ / "CodeSystems" / e.path().filename());
    setenv("KCAM_HOME", home_.c_str(), 1);
    setenv("KCAM_DATA_DIR", data_.c_str(), 1);
  }
  ~CamFolder() {
    setenv("KCAM_HOME", old_.c_str(), 1);
    setenv("KCAM_DATA_DIR", oldData_.c_str(), 1);
    std::error_code ec;
    fs::permissions(Systems(), fs::perms::owner_all, ec);
    fs::permissions(UserSystems(), fs::perms::owner_all, ec);
    fs::remove_all(home_, ec);
    fs::remove_all(data_, ec);
  }
  fs::path Systems() const { return home_ / "CodeSystems"; }
  // The user's code-system folder, made on first use.
  fs::path UserSystems() const {
    fs::create_directories(data_ / "CAM" / "CodeSystems");
    return data_ / "CAM" / "CodeSystems";
  }

 private:
  fs::path home_;
  fs::path data_;
  std::string old_;
  std::string oldData_;
};

inline std::vector<std::string> ErrorEntries() {
  std::vector<std::string> out;
  for (int i = 0; auto e = gcGetError(i); ++i) out.push_back(*e);
  return out;
}

// Everything a code system holds, one sorted line per item, for comparing two of them.
inline std::string Dump(CGCodeSystem& cs) {
  std::vector<std::string> lines;
  lines.push_back("symbols " + cs.CommentStart + "|" + cs.CommentEnd + "|" + cs.LineEnd);
  for (auto [tag, map] : {std::pair{"base ", &cs.BaseProperties}, std::pair{"prop ", &cs.Properties}}) {
    CGPropertyMapIterator it(map);
    for (auto* p = it.FirstValue(); p; p = it.NextValue()) {
      std::string type, value, color;
      p->FormatAttribute("Type", type);
      p->FormatAttribute("Value", value);
      p->FormatAttribute("ColorType", color);
      lines.push_back(std::string(tag) + p->Name + " " + type + " " + value + " " + p->Description + " " + color);
    }
  }
  HashMapIterator<StringHashMap<CGCodeMapEntry>> cm(&cs.CodeMap);
  for (auto* e = cm.First(); e; e = cm.Next()) {
    const auto& v = e->Value();
    lines.push_back("code " + e->Key() + " " + v.Name + " " + v.Mode + " " + std::to_string(v.TypeBits) + " " +
                    v.PrecisionText("In") + "|" + v.PrecisionText("M") + (v.Alias ? " alias" : ""));
  }
  HashMapIterator<StringHashMap<CGActionItem>> ai(&cs.Actions);
  for (auto* a = ai.FirstValue(); a; a = ai.NextValue())
    lines.push_back("action " + a->Name + " " + a->Description + "|" + a->ControlProperty + "|" +
                    (a->ChangeControlProperty ? "1" : "0") + "|" + a->Text + "|" + std::to_string(a->ColorType));
  HashMapIterator<StringHashMap<CGSequenceItem>> si(&cs.Sequences);
  for (auto* s = si.FirstValue(); s; s = si.NextValue())
    lines.push_back("sequence " + s->Name + " " + s->Type + "|" + s->Description + "|" + s->Mode + "|" + s->Text);
  HashMapIterator<StringHashMap<CGPriority>> pi(&cs.Priorities);
  for (auto* e = pi.First(); e; e = pi.Next()) lines.push_back("priority " + e->Key() + " " + std::to_string(e->Value().Value));
  for (auto* n = cs.LoadReplaces.GetHead(); n; n = n->GetNext())
    lines.push_back("replace " + n->Value().Pattern + ">" + n->Value().Replacement);
  HashMapIterator<StringHashMap<CGOperationPropertiesItem>> oi(&cs.OperationProperties);
  for (auto* o = oi.FirstValue(); o; o = oi.NextValue())
    for (const auto& [k, v] : o->Pairs) lines.push_back("opprop " + o->OperationType + " " + k + "=" + v);
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

}  // namespace testsupport
