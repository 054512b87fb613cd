// The unwind tables of the programs built here: no entry of a program's .eh_frame_hdr search
// table may point at an FDE of zero length. The unwinder takes the last entry at or below
// the address it looks for; a zero-length one at a function's own address hides that
// function's FDE, and an exception thrown through the function aborts the program (lld 14
// writes such entries for the empty cold parts g++ splits off; see the top CMakeLists.txt).
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// DWARF pointer encodings: the format in the low four bits, the base in the high ones.
constexpr uint8_t kUdata4 = 0x03, kSdata4 = 0x0b, kPcrel = 0x10, kDatarel = 0x30;

struct Section {
  uint64_t addr = 0;
  Bytes bytes;
};

// Reads little-endian values and the DWARF pointer encodings the tables use.
class Reader {
 public:
  Reader(const Bytes& b, size_t at) : b_(b), at_(at) {}
  bool Ok() const { return ok_; }
  size_t At() const { return at_; }
  uint64_t Unsigned(size_t size) {
    if (at_ + size > b_.size()) return ok_ = false, 0;
    uint64_t v = 0;
    for (size_t i = 0; i < size; ++i) v |= uint64_t{b_[at_ + i]} << (8 * i);
    at_ += size;
    return v;
  }
  int64_t Signed(size_t size) {
    const uint64_t v = Unsigned(size);
    const unsigned shift = 64 - 8 * static_cast<unsigned>(size);
    return static_cast<int64_t>(v << shift) >> shift;
  }
  uint64_t Uleb() {
    uint64_t v = 0;
    for (unsigned shift = 0; ok_; shift += 7) {
      const uint8_t byte = static_cast<uint8_t>(Unsigned(1));
      if (shift < 64) v |= uint64_t{byte & 0x7fu} << shift;
      if (!(byte & 0x80)) break;
    }
    return v;
  }
  std::string CString() {
    std::string s;
    while (ok_) {
      const char c = static_cast<char>(Unsigned(1));
      if (!c) break;
      s += c;
    }
    return s;
  }
  // A value in the format of the encoding's low four bits, without applying its base.
  std::optional<int64_t> Encoded(uint8_t encoding) {
    switch (encoding & 0x0f) {
      case 0x00:
      case 0x04:
      case 0x0c:
        return static_cast<int64_t>(Unsigned(8));
      case 0x01:
        return static_cast<int64_t>(Uleb());
      case 0x02:
        return static_cast<int64_t>(Unsigned(2));
      case 0x03:
        return static_cast<int64_t>(Unsigned(4));
      case 0x0a:
        return Signed(2);
      case 0x0b:
        return Signed(4);
      default:
        return std::nullopt;
    }
  }

 private:
  const Bytes& b_;
  size_t at_;
  bool ok_ = true;
};

// The FDE pointer encoding of the CIE at `at` in .eh_frame ("zR" augmentation), or nothing.
std::optional<uint8_t> FdeEncoding(const Bytes& frames, size_t at) {
  Reader r(frames, at);
  if (r.Unsigned(4) == 0xffffffffu) r.Unsigned(8);
  r.Unsigned(4);  // CIE id
  const uint64_t version = r.Unsigned(1);
  const std::string augmentation = r.CString();
  r.Uleb();  // code alignment
  r.Uleb();  // data alignment (its sign does not matter here)
  if (version == 1)
    r.Unsigned(1);
  else
    r.Uleb();
  if (augmentation.empty() || augmentation[0] != 'z') return uint8_t{0};
  r.Uleb();  // augmentation data length
  for (char c : augmentation.substr(1)) {
    if (c == 'R') return static_cast<uint8_t>(r.Unsigned(1));
    if (c == 'L') {
      r.Unsigned(1);
    } else if (c == 'P') {
      const auto encoding = static_cast<uint8_t>(r.Unsigned(1));
      if (!r.Encoded(encoding)) return std::nullopt;
    } else if (c != 'S' && c != 'B') {
      return std::nullopt;
    }
  }
  return r.Ok() ? std::optional<uint8_t>(uint8_t{0}) : std::nullopt;
}

// The bytes of a file at an offset; fewer where it ends.
Bytes ReadAt(std::istream& in, uint64_t at, uint64_t size) {
  Bytes b(size);
  in.clear();
  in.seekg(static_cast<std::streamoff>(at));
  in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(size));
  b.resize(in ? size : static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return b;
}

// What is wrong with the search table of the ELF file: one line per entry that points at a
// zero-length FDE, or why the table cannot be read. Empty for a sound table and for a file
// without one or that is no 64-bit little-endian ELF file.
std::vector<std::string> ZeroLengthTableEntries(std::istream& in) {
  std::vector<std::string> problems;
  Elf64_Ehdr eh;
  const Bytes head = ReadAt(in, 0, sizeof eh);
  if (head.size() < sizeof eh || std::memcmp(head.data(), ELFMAG, SELFMAG) != 0 ||
      head[EI_CLASS] != ELFCLASS64 || head[EI_DATA] != ELFDATA2LSB)
    return problems;
  std::memcpy(&eh, head.data(), sizeof eh);
  if (eh.e_shoff == 0 || eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shstrndx >= eh.e_shnum)
    return {"its section headers cannot be read"};
  const Bytes table = ReadAt(in, eh.e_shoff, uint64_t{eh.e_shnum} * sizeof(Elf64_Shdr));
  if (table.size() != eh.e_shnum * sizeof(Elf64_Shdr)) return {"its section headers are cut short"};
  std::vector<Elf64_Shdr> sections(eh.e_shnum);
  std::memcpy(sections.data(), table.data(), table.size());
  const Elf64_Shdr& namesSection = sections[eh.e_shstrndx];
  Bytes names = ReadAt(in, namesSection.sh_offset, namesSection.sh_size);
  names.push_back(0);
  std::optional<Section> hdr, frames;
  for (const Elf64_Shdr& s : sections) {
    if (s.sh_type != SHT_PROGBITS || s.sh_name >= names.size()) continue;
    const char* name = reinterpret_cast<const char*>(names.data() + s.sh_name);
    Section* into = std::strcmp(name, ".eh_frame_hdr") == 0 ? &hdr.emplace()
                    : std::strcmp(name, ".eh_frame") == 0   ? &frames.emplace()
                                                            : nullptr;
    if (!into) continue;
    into->addr = s.sh_addr;
    into->bytes = ReadAt(in, s.sh_offset, s.sh_size);
    if (into->bytes.size() != s.sh_size) return {std::string(name) + " is cut short"};
  }
  if (!hdr) return problems;
  if (!frames) return {"it has an .eh_frame_hdr but no .eh_frame"};
  Reader r(hdr->bytes, 0);
  const uint64_t version = r.Unsigned(1);
  const auto framePointerEncoding = static_cast<uint8_t>(r.Unsigned(1));
  const auto countEncoding = static_cast<uint8_t>(r.Unsigned(1));
  const auto tableEncoding = static_cast<uint8_t>(r.Unsigned(1));
  if (version != 1 || tableEncoding != (kDatarel | kSdata4) || !r.Encoded(framePointerEncoding))
    return {"its .eh_frame_hdr is of a form this check does not read"};
  const std::optional<int64_t> count = r.Encoded(countEncoding);
  if (!count || !r.Ok()) return {"its .eh_frame_hdr has no entry count"};
  for (int64_t i = 0; i < *count; ++i) {
    const int64_t start = r.Signed(4), fde = r.Signed(4);
    if (!r.Ok()) return {"its search table is cut short"};
    const uint64_t fdeAddr = hdr->addr + static_cast<uint64_t>(fde);
    if (fdeAddr < frames->addr || fdeAddr - frames->addr + 8 > frames->bytes.size())
      return {"a search table entry points outside .eh_frame"};
    const size_t at = fdeAddr - frames->addr;
    Reader f(frames->bytes, at);
    size_t idAt = at + 4;
    if (f.Unsigned(4) == 0xffffffffu) f.Unsigned(8), idAt = at + 12;
    const uint64_t cieDistance = f.Unsigned(4);
    if (cieDistance == 0 || cieDistance > idAt) return {"a search table entry points at a CIE"};
    const std::optional<uint8_t> encoding = FdeEncoding(frames->bytes, idAt - cieDistance);
    if (!encoding) return {"a CIE of the table cannot be read"};
    f.Encoded(*encoding);  // the start, which the entry already gives
    const std::optional<int64_t> range = f.Encoded(*encoding);
    if (!range || !f.Ok()) return {"an FDE of the table cannot be read"};
    if (*range == 0) {
      char text[96];
      std::snprintf(text, sizeof text, "the entry at 0x%llx points at a zero-length FDE",
                    static_cast<unsigned long long>(hdr->addr + static_cast<uint64_t>(start)));
      problems.push_back(text);
    }
  }
  return problems;
}

std::vector<std::string> ZeroLengthTableEntries(const Bytes& elf) {
  std::istringstream in(std::string(elf.begin(), elf.end()));
  return ZeroLengthTableEntries(in);
}

// ---- a made ELF file, to show the check finds what it looks for -------------------------

void Put(Bytes& b, uint64_t v, size_t size) {
  for (size_t i = 0; i < size; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// An ELF file with an .eh_frame of one CIE ("zR", pc-relative sdata4) and one FDE per range,
// each starting at kCode, and an .eh_frame_hdr whose table has an entry for each FDE.
Bytes MadeElf(const std::vector<uint32_t>& ranges) {
  constexpr uint64_t kCode = 0x1000, kFrames = 0x2000;
  Bytes frames;
  Put(frames, 16, 4);  // CIE length
  Put(frames, 0, 4);   // CIE id
  frames.insert(frames.end(), {1, 'z', 'R', 0, 1, 0x78, 16, 1, kPcrel | kSdata4});
  frames.resize(20, 0);
  std::vector<uint64_t> fdes;
  for (uint32_t range : ranges) {
    const size_t at = frames.size();
    fdes.push_back(kFrames + at);
    Put(frames, 16, 4);      // FDE length
    Put(frames, at + 4, 4);  // back to the CIE
    const int64_t pcrel = static_cast<int64_t>(kCode) - static_cast<int64_t>(kFrames + at + 8);
    Put(frames, static_cast<uint64_t>(pcrel), 4);
    Put(frames, range, 4);
    Put(frames, 0, 4);  // augmentation length and padding
  }
  const uint64_t kHdr = kFrames + 0x1000;
  Bytes hdr{1, kPcrel | kSdata4, kUdata4, kDatarel | kSdata4};
  Put(hdr, kFrames - (kHdr + 4), 4);
  Put(hdr, ranges.size(), 4);
  for (uint64_t fde : fdes) {
    Put(hdr, kCode - kHdr, 4);
    Put(hdr, fde - kHdr, 4);
  }
  const std::string names = std::string("\0.eh_frame_hdr\0.eh_frame\0.shstrtab\0", 35);
  Bytes elf(sizeof(Elf64_Ehdr), 0);
  const uint64_t framesAt = elf.size();
  elf.insert(elf.end(), frames.begin(), frames.end());
  const uint64_t hdrAt = elf.size();
  elf.insert(elf.end(), hdr.begin(), hdr.end());
  const uint64_t namesAt = elf.size();
  elf.insert(elf.end(), names.begin(), names.end());
  while (elf.size() % 8) elf.push_back(0);
  Elf64_Ehdr eh{};
  std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
  eh.e_ident[EI_CLASS] = ELFCLASS64;
  eh.e_ident[EI_DATA] = ELFDATA2LSB;
  eh.e_ident[EI_VERSION] = EV_CURRENT;
  eh.e_type = ET_DYN;
  eh.e_machine = EM_X86_64;
  eh.e_version = EV_CURRENT;
  eh.e_ehsize = sizeof(Elf64_Ehdr);
  eh.e_shoff = elf.size();
  eh.e_shentsize = sizeof(Elf64_Shdr);
  eh.e_shnum = 4;
  eh.e_shstrndx = 3;
  std::memcpy(elf.data(), &eh, sizeof eh);
  auto section = [&](uint32_t name, uint32_t type, uint64_t addr, uint64_t at, uint64_t size) {
    Elf64_Shdr s{};
    s.sh_name = name;
    s.sh_type = type;
    s.sh_addr = addr;
    s.sh_offset = at;
    s.sh_size = size;
    const auto* p = reinterpret_cast<const uint8_t*>(&s);
    elf.insert(elf.end(), p, p + sizeof s);
  };
  section(0, SHT_NULL, 0, 0, 0);
  section(1, SHT_PROGBITS, kHdr, hdrAt, hdr.size());
  section(15, SHT_PROGBITS, kFrames, framesAt, frames.size());
  section(25, SHT_STRTAB, 0, namesAt, names.size());
  return elf;
}

TEST(UnwindTable, TheCheckFindsAZeroLengthEntryAndPassesASoundTable) {
  EXPECT_TRUE(ZeroLengthTableEntries(MadeElf({0x40})).empty());
  // The table lld 14 writes: the empty cold part's FDE beside the function's own.
  EXPECT_EQ(ZeroLengthTableEntries(MadeElf({0x40, 0})),
            std::vector<std::string>{"the entry at 0x1000 points at a zero-length FDE"});
  EXPECT_TRUE(ZeroLengthTableEntries(Bytes{'#', '!', '/', 'b'}).empty());  // not an ELF file
}

// Every program and library built in this tree, this test program among them.
TEST(UnwindTable, NoProgramBuiltHereHasAZeroLengthEntry) {
  const fs::path built = KCAM_BINARY_DIR;
  int programs = 0;
  for (auto it =
           fs::recursive_directory_iterator(built, fs::directory_options::skip_permission_denied);
       it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory() && it->path().filename() == "CMakeFiles") {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() ||
        (it->status().permissions() & fs::perms::owner_exec) == fs::perms::none)
      continue;
    std::ifstream in(it->path(), std::ios::binary);
    const Bytes magic = ReadAt(in, 0, SELFMAG);
    if (magic.size() != SELFMAG || std::memcmp(magic.data(), ELFMAG, SELFMAG) != 0) continue;
    ++programs;
    for (const std::string& problem : ZeroLengthTableEntries(in))
      ADD_FAILURE() << it->path() << ": " << problem;
  }
  EXPECT_GT(programs, 0) << "no program found in " << built;
}

}  // namespace
