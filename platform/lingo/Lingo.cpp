#include "Lingo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "CamFolders.h"
#include "ComError.h"
#include "Files.h"
#include "TextStore.h"

namespace lingo {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxLanguageFile = size_t{8} << 20;

using Table = std::unordered_map<int32_t, std::string>;

struct Registry {
  std::shared_mutex mutex;
  std::map<std::string, Table> tables;                        // by component key
  std::map<std::string, std::shared_ptr<const Table>> files;  // by language file path
  // Component as asked, under the CAM folder of the moment -> its file's table: messages
  // are looked up on hot paths, and resolving the path costs system calls each time.
  std::unordered_map<std::string, std::shared_ptr<const Table>> byComponent;
};

Registry& Reg() {
  static Registry r;
  return r;
}

// "NcBoringCmd.DLL" -> "ncboringcmd"
std::string ComponentKey(std::string_view component) {
  std::string k(component);
  for (char& c : k)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (k.size() > 4 && k.ends_with(".dll")) k.resize(k.size() - 4);
  return k;
}

std::string_view BaseName(std::string_view component) {
  if (component.size() > 4) {
    std::string_view tail = component.substr(component.size() - 4);
    if (ComponentKey(tail) == ".dll") component.remove_suffix(4);
  }
  return component;
}

std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
  }
  return out;
}

Table ParseLanguageFile(std::string_view text) {
  Table t;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  settings::detail::ForEachLine(text, [&](std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t b = line.find_first_not_of(" \t");
    if (b == std::string_view::npos || line[b] == ';' || line[b] == '#') return;
    size_t eq = line.find('=', b);
    if (eq == std::string_view::npos) return;
    std::string_view num = settings::detail::Trim(line.substr(b, eq - b));
    auto id = settings::detail::LeadingInteger(num);
    if (!id || num.find_first_not_of("0123456789") != std::string_view::npos || *id > INT32_MAX)
      return;
    t[static_cast<int32_t>(*id)] = Unescape(line.substr(eq + 1));
  });
  return t;
}

// The language file of a component, read once; a missing or unreadable file (or a
// component name that would leave the folder) gives no overrides.
std::shared_ptr<const Table> LanguageFile(std::string_view component) {
  // Either CAM folder may change between tests: both are part of the key.
  std::string key = files::CamHome().native();
  key += '\0';
  key += files::UserCamHome().native();
  key += '\0';
  key += component;
  Registry& r = Reg();
  {
    std::shared_lock lock(r.mutex);
    if (auto it = r.byComponent.find(key); it != r.byComponent.end()) return it->second;
  }
  fs::path path;
  try {
    const fs::path name = files::ResolveInside("Lang", std::string(BaseName(component)) + ".lng");
    path = files::CamRead(name.string());
  } catch (const com::ComError& e) {
    // A component name that would leave the language folder, which the files refuse: it
    // has no language file, and its texts show as built in. Any other failure raises.
    if (e.Hr() != com::E_ACCESSDENIED) throw;
    return nullptr;
  }
  {
    std::shared_lock lock(r.mutex);
    if (auto it = r.files.find(path.string()); it != r.files.end()) {
      std::shared_ptr<const Table> table = it->second;
      lock.unlock();
      std::unique_lock write(r.mutex);
      r.byComponent.emplace(key, table);
      return table;
    }
  }
  std::shared_ptr<const Table> table;
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) {
    try {
      table =
          std::make_shared<const Table>(ParseLanguageFile(files::ReadFile(path, kMaxLanguageFile)));
    } catch (const com::ComError& e) {
      std::fprintf(stderr, "Language file skipped: %s\n", e.what());
    }
  }
  std::unique_lock lock(r.mutex);
  table = r.files.emplace(path.string(), table).first->second;
  r.byComponent.emplace(key, table);
  return table;
}

}  // namespace

void RegisterStrings(std::string_view component, const Entry* entries, size_t count) {
  Registry& r = Reg();
  std::unique_lock lock(r.mutex);
  Table& t = r.tables[ComponentKey(component)];
  for (size_t i = 0; i < count; ++i) t[entries[i].id] = entries[i].text ? entries[i].text : "";
}

void RegisterStrings(std::string_view component, std::initializer_list<Entry> entries) {
  RegisterStrings(component, entries.begin(), entries.size());
}

std::optional<std::string> TryLoadLangString(std::string_view component, int32_t id) {
  if (auto file = LanguageFile(component))
    if (auto it = file->find(id); it != file->end()) return it->second;
  Registry& r = Reg();
  std::shared_lock lock(r.mutex);
  if (auto t = r.tables.find(ComponentKey(component)); t != r.tables.end())
    if (auto it = t->second.find(id); it != t->second.end()) return it->second;
  return std::nullopt;
}

std::vector<RegisteredText> RegisteredTexts() {
  Registry& r = Reg();
  std::shared_lock lock(r.mutex);
  std::vector<RegisteredText> out;
  for (const auto& [component, table] : r.tables) {
    std::map<int32_t, const std::string*> sorted;
    for (const auto& [id, text] : table) sorted.emplace(id, &text);
    for (const auto& [id, text] : sorted) out.push_back({component, id, *text});
  }
  return out;
}

std::string Placeholder(std::string_view component, int32_t id) {
  return "<" + std::string(BaseName(component)) + " #" + std::to_string(id) + ">";
}

std::string LoadLangString(std::string_view component, int32_t id) {
  auto text = TryLoadLangString(component, id);
  return text ? *text : Placeholder(component, id);
}

void ReloadLanguageFiles() {
  Registry& r = Reg();
  std::unique_lock lock(r.mutex);
  r.files.clear();
  r.byComponent.clear();
}

std::string FormatArgs(std::string_view format, const std::vector<Arg>& args) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // %[flags][width][.precision][length]conversion; '*' is not taken from arguments.
    size_t j = i + 1;
    std::string conversion = "%";
    while (j < format.size() && std::string_view("-+ #0").find(format[j]) != std::string_view::npos)
      conversion += format[j++];
    bool left = conversion.find('-') != std::string::npos;
    size_t width = 0;
    int precision = -1;
    for (; j < format.size() && format[j] >= '0' && format[j] <= '9'; ++j)
      width =
          std::min<size_t>(width * 10 + static_cast<size_t>(format[j] - '0'), 999);  // wider is cut
    if (j < format.size() && format[j] == '.') {
      ++j;
      precision = 0;
      for (; j < format.size() && format[j] >= '0' && format[j] <= '9'; ++j)
        precision = std::min(precision * 10 + (format[j] - '0'), 99);  // longer is cut
    }
    if (width > 0) conversion += std::to_string(width);
    if (precision >= 0) conversion += "." + std::to_string(precision);
    while (j < format.size() &&
           std::string_view("hlLqjzt").find(format[j]) != std::string_view::npos)
      ++j;
    if (j >= format.size()) {
      out.append(format.substr(i));
      break;
    }
    char conv = format[j];
    bool known = std::string_view("sdiuxXcfFgGeE").find(conv) != std::string_view::npos;
    if (!known || next >= args.size()) {
      out.append(format.substr(i, j - i + 1));
      i = j;
      continue;
    }
    const Arg& a = args[next++];
    char buf[1200];
    switch (conv) {
      case 's': {
        std::string text = a.GetKind() == Arg::Kind::Text  ? a.Text()
                           : a.GetKind() == Arg::Kind::Int ? std::to_string(a.Int())
                                                           : Format("%g", a.Real());
        if (precision >= 0 && text.size() > static_cast<size_t>(precision))
          text.resize(static_cast<size_t>(precision));
        size_t pad = width > text.size() ? width - text.size() : 0;
        out += left ? text + std::string(pad, ' ') : std::string(pad, ' ') + text;
        break;
      }
      case 'c': {
        char c = a.GetKind() == Arg::Kind::Text
                     ? (a.Text().empty() ? ' ' : a.Text()[0])
                     : static_cast<char>(a.GetKind() == Arg::Kind::Int ? a.Int() : 0);
        out += c;
        break;
      }
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X': {
        long long v = a.GetKind() == Arg::Kind::Int    ? a.Int()
                      : a.GetKind() == Arg::Kind::Real ? static_cast<long long>(a.Real())
                                                       : std::atoll(a.Text().c_str());
        std::snprintf(buf, sizeof buf, (conversion + "ll" + conv).c_str(), v);
        out += buf;
        break;
      }
      default: {
        double v = a.GetKind() == Arg::Kind::Real  ? a.Real()
                   : a.GetKind() == Arg::Kind::Int ? static_cast<double>(a.Int())
                                                   : std::atof(a.Text().c_str());
        std::snprintf(buf, sizeof buf, (conversion + conv).c_str(), v);
        out += buf;
        break;
      }
    }
    i = j;
  }
  return out;
}

}  // namespace lingo
