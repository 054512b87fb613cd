#include "Settings.h"

#include <cstdio>
#include <map>

#include "ComError.h"
#include "Files.h"
#include "TextStore.h"

namespace settings {

namespace fs = std::filesystem;
using namespace detail;

namespace {

// The file starts with this line; lines that follow are "[key path]" headers and
// "\"name\"=\"text\"" or "\"name\"=dword:0000002a" values, as a registry export writes them.
constexpr std::string_view kHeader = "; Kelvor CAM settings, version 1";

struct Value {
  std::string name;  // as first written
  bool isDword = false;
  std::string text;
  uint32_t dword = 0;
};

struct Key {
  std::string path;                     // as first written
  std::map<std::string, Value> values;  // by lower-case name
};

using Tree = std::map<std::string, Key>;  // by lower-case path

// "software/Kelvor\\CAM\\" -> "software\\Kelvor\\CAM"; empty for a path of no names.
std::string KeyPath(std::string_view key) {
  std::string out;
  size_t i = 0;
  while (i <= key.size()) {
    size_t j = key.find_first_of("\\/", i);
    if (j == std::string_view::npos) j = key.size();
    std::string_view part = Trim(key.substr(i, j - i));
    if (!part.empty()) {
      if (!out.empty()) out += '\\';
      out += part;
    }
    i = j + 1;
  }
  return out;
}

// KeyPath, refusing an empty path.
std::string NormalizeKey(std::string_view key) {
  std::string out = KeyPath(key);
  if (out.empty()) throw com::ComError(com::E_INVALIDARG, "Empty settings key", "settings");
  return out;
}

std::string Quote(std::string_view s) {
  std::string r = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '\\':
        r += "\\\\";
        break;
      case '"':
        r += "\\\"";
        break;
      case '\n':
        r += "\\n";
        break;
      case '\r':
        r += "\\r";
        break;
      case '\t':
        r += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", c);
          r += buf;
        } else {
          r += static_cast<char>(c);
        }
    }
  }
  return r + "\"";
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text at s[pos] (which must be '"'); advances pos past the closing quote.
bool Unquote(std::string_view s, size_t& pos, std::string& out) {
  if (pos >= s.size() || s[pos] != '"') return false;
  out.clear();
  for (size_t i = pos + 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      pos = i + 1;
      return true;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= s.size()) return false;
    switch (s[i]) {
      case '\\':
        out += '\\';
        break;
      case '"':
        out += '"';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'x': {
        if (i + 2 >= s.size()) return false;
        int h = HexDigit(s[i + 1]), l = HexDigit(s[i + 2]);
        if (h < 0 || l < 0) return false;
        out += static_cast<char>(h * 16 + l);
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  return false;
}

bool ParseValueLine(std::string_view line, Value& v) {
  size_t pos = 0;
  if (!Unquote(line, pos, v.name) || v.name.empty()) return false;
  if (pos >= line.size() || line[pos] != '=') return false;
  ++pos;
  std::string_view rest = line.substr(pos);
  if (rest.starts_with("dword:")) {
    std::string_view hex = rest.substr(6);
    if (hex.empty() || hex.size() > 8) return false;
    uint32_t n = 0;
    for (char c : hex) {
      int d = HexDigit(c);
      if (d < 0) return false;
      n = n * 16 + static_cast<uint32_t>(d);
    }
    v.isDword = true;
    v.dword = n;
    return true;
  }
  v.isDword = false;
  return Unquote(line, pos, v.text) && pos == line.size();
}

// Bad lines (and values before the first key) are skipped; the rest is kept.
Tree Parse(std::string_view text) {
  Tree tree;
  Key* current = nullptr;
  ForEachLine(text, [&](std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == ';') return;
    if (line.front() == '[' && line.back() == ']') {
      current = nullptr;
      // A section whose name is no key holds nothing anyone can ask for: its lines are
      // passed over up to the next section, as profile files are read.
      std::string path = KeyPath(line.substr(1, line.size() - 2));
      if (path.empty()) return;
      Key& k = tree[Lower(path)];
      if (k.path.empty()) k.path = path;
      current = &k;
      return;
    }
    Value v;
    if (current && ParseValueLine(line, v)) current->values.emplace(Lower(v.name), std::move(v));
  });
  return tree;
}

std::string Serialize(const Tree& tree) {
  std::string out(kHeader);
  out += '\n';
  for (const auto& [lower, key] : tree) {
    out += "\n[" + key.path + "]\n";
    for (const auto& [lname, v] : key.values) {
      out += Quote(v.name) + "=";
      if (v.isDword) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", v.dword);
        out += buf;
      } else {
        out += Quote(v.text);
      }
      out += '\n';
    }
  }
  return out;
}

// The process-wide view of the settings file, re-read when the file was replaced.
struct Cache {
  fs::path path;
  FileStamp stamp;
  Tree tree;
};

Cache& Current() {
  static Cache store;
  fs::path path = SettingsFile();
  if (path != store.path) {
    store = Cache{};
    store.path = path;
  }
  std::string text;
  if (ReloadIfChanged(store.path, store.stamp, text)) store.tree = Parse(text);
  return store;
}

const Value* Find(const Tree& tree, std::string_view key, std::string_view name) {
  auto k = tree.find(Lower(NormalizeKey(key)));
  if (k == tree.end()) return nullptr;
  auto v = k->second.values.find(Lower(name));
  return v == k->second.values.end() ? nullptr : &v->second;
}

// Applies a change to a copy and keeps it only when the file was written.
template <class Change>
bool Modify(Change change) {
  std::lock_guard lock(FileMutex());
  Cache& store = Current();
  Tree copy = store.tree;
  if (!change(copy)) return false;
  detail::Store(store.path, Serialize(copy), store.stamp);
  store.tree = std::move(copy);
  return true;
}

void Put(std::string_view key, std::string_view name, Value v) {
  if (name.empty()) throw com::ComError(com::E_INVALIDARG, "Empty settings value name", "settings");
  std::string path = NormalizeKey(key);
  v.name = std::string(name);
  Modify([&](Tree& tree) {
    Key& k = tree[Lower(path)];
    if (k.path.empty()) k.path = path;
    auto it = k.values.find(Lower(name));
    if (it != k.values.end()) v.name = it->second.name;
    k.values[Lower(name)] = v;
    return true;
  });
}

std::string ChildName(std::string_view lowerParent, const Key& k) {
  // k.path lies below the parent: the component right after the parent's path.
  size_t start = lowerParent.size() + 1;
  size_t end = k.path.find('\\', start);
  return k.path.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

fs::path SettingsFile() {
  return files::ConfigDir() / "settings.reg";
}

std::string GetString(std::string_view key, std::string_view name, std::string_view def) {
  std::lock_guard lock(FileMutex());
  const Value* v = Find(Current().tree, key, name);
  if (!v) return std::string(def);
  return v->isDword ? std::to_string(v->dword) : v->text;
}

uint32_t GetDword(std::string_view key, std::string_view name, uint32_t def) {
  std::lock_guard lock(FileMutex());
  const Value* v = Find(Current().tree, key, name);
  if (!v) return def;
  if (v->isDword) return v->dword;
  auto n = LeadingInteger(v->text);
  return n ? static_cast<uint32_t>(*n) : def;
}

com::Variant GetValue(std::string_view key, std::string_view name) {
  std::lock_guard lock(FileMutex());
  const Value* v = Find(Current().tree, key, name);
  if (!v) return {};
  if (v->isDword) return com::Variant(static_cast<int32_t>(v->dword));
  return com::Variant(v->text);
}

bool HasValue(std::string_view key, std::string_view name) {
  std::lock_guard lock(FileMutex());
  return Find(Current().tree, key, name) != nullptr;
}

void SetString(std::string_view key, std::string_view name, std::string_view value) {
  Value v;
  v.text = std::string(value);
  Put(key, name, std::move(v));
}

void SetDword(std::string_view key, std::string_view name, uint32_t value) {
  Value v;
  v.isDword = true;
  v.dword = value;
  Put(key, name, std::move(v));
}

void SetValue(std::string_view key, std::string_view name, const com::Variant& value) {
  switch (value.Type()) {
    case com::VarType::Bool:
    case com::VarType::I2:
    case com::VarType::I4:
      SetDword(key, name, static_cast<uint32_t>(value.ToI4()));
      return;
    case com::VarType::R8:
    case com::VarType::Date:
    case com::VarType::String:
      SetString(key, name, value.ToString());
      return;
    default:
      throw com::ComError(com::DISP_E_TYPEMISMATCH,
                          std::string("A setting cannot hold a value of type ") +
                              com::Variant::TypeName(value.Type()),
                          "settings");
  }
}

bool DeleteValue(std::string_view key, std::string_view name) {
  std::string lower = Lower(NormalizeKey(key));
  return Modify([&](Tree& tree) {
    auto k = tree.find(lower);
    return k != tree.end() && k->second.values.erase(Lower(name)) > 0;
  });
}

bool DeleteKey(std::string_view key) {
  std::string lower = Lower(NormalizeKey(key));
  return Modify([&](Tree& tree) {
    bool any = tree.erase(lower) > 0;
    for (auto it = tree.lower_bound(lower + "\\");
         it != tree.end() && it->first.starts_with(lower + "\\");) {
      it = tree.erase(it);
      any = true;
    }
    return any;
  });
}

bool KeyExists(std::string_view key) {
  std::string lower = Lower(NormalizeKey(key));
  std::lock_guard lock(FileMutex());
  const Tree& tree = Current().tree;
  if (tree.count(lower)) return true;
  auto it = tree.lower_bound(lower + "\\");
  return it != tree.end() && it->first.starts_with(lower + "\\");
}

std::vector<std::string> ValueNames(std::string_view key) {
  std::vector<std::string> names;
  std::string lower = Lower(NormalizeKey(key));
  std::lock_guard lock(FileMutex());
  const Tree& tree = Current().tree;
  if (auto k = tree.find(lower); k != tree.end())
    for (const auto& [l, v] : k->second.values) names.push_back(v.name);
  return names;
}

std::vector<std::string> SubKeyNames(std::string_view key) {
  std::vector<std::string> names;
  std::string lower = Lower(NormalizeKey(key));
  std::lock_guard lock(FileMutex());
  const Tree& tree = Current().tree;
  std::string prefix = lower + "\\";
  for (auto it = tree.lower_bound(prefix); it != tree.end() && it->first.starts_with(prefix);
       ++it) {
    std::string child = ChildName(lower, it->second);
    if (names.empty() || !EqualNoCase(names.back(), child)) names.push_back(child);
  }
  return names;
}

// ---- Profiles ------------------------------------------------------------------------

Profile::Profile(std::string profileName, std::string registryKey)
    : profileName_(std::move(profileName)), registryKey_(std::move(registryKey)) {}

std::string Profile::SectionKey(std::string_view section) const {
  if (!section.empty() && section.front() == '.') {
    size_t skip = section.find_first_not_of(".\\/");
    std::string_view stripped =
        skip == std::string_view::npos ? std::string_view() : section.substr(skip);
    // The common profile: the registry key's last part serves as the profile name.
    if (registryKey_.find_first_of("\\/") != std::string::npos)
      return NormalizeKey("Software\\" + registryKey_ + "\\" + std::string(stripped));
    return NormalizeKey("Software\\" + registryKey_ + "\\" + profileName_ + "\\" +
                        std::string(stripped));
  }
  return NormalizeKey("Software\\" + registryKey_ + "\\" + profileName_ + "\\" +
                      std::string(section));
}

std::string Profile::GetString(std::string_view section, std::string_view entry,
                               std::string_view def) const {
  return settings::GetString(SectionKey(section), entry, def);
}

int32_t Profile::GetInt(std::string_view section, std::string_view entry, int32_t def) const {
  return static_cast<int32_t>(
      settings::GetDword(SectionKey(section), entry, static_cast<uint32_t>(def)));
}

void Profile::WriteString(std::string_view section, std::string_view entry,
                          std::string_view value) const {
  settings::SetString(SectionKey(section), entry, value);
}

void Profile::WriteInt(std::string_view section, std::string_view entry, int32_t value) const {
  settings::SetDword(SectionKey(section), entry, static_cast<uint32_t>(value));
}

bool Profile::DeleteEntry(std::string_view section, std::string_view entry) const {
  return settings::DeleteValue(SectionKey(section), entry);
}

std::string ReplaceSpace(std::string text, char substitute) {
  for (char& c : text)
    if (c == ' ') c = substitute;
  return text;
}

std::string RestoreSpace(std::string text, char substitute) {
  for (char& c : text)
    if (c == substitute) c = ' ';
  return text;
}

}  // namespace settings
