// File entries and arrays of them.
#include "FileInfo.h"
#include "ErrorRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "CamFolders.h"
#include "ComError.h"
#include "Paths.h"

namespace common {

namespace fs = std::filesystem;

// ---- names --------------------------------------------------------------------------------------

bool MatchesMask(std::string_view mask, std::string_view name) {
  // Iterative '*' matching with one backtrack point: linear in practice, never
  // exponential on masks with many stars.
  size_t m = 0, n = 0, starM = std::string_view::npos, starN = 0;
  const auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  };
  // A star first stands for nothing and takes in one more character at each mismatch. With the
  // mask *.nc and the name a.b.nc, the first dot matches, b fails against n, and the star widens
  // to a.b before .nc fits. Going back to the latest star is enough, since it can take in whatever
  // an earlier one could.
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || (mask[m] != '*' && same(mask[m], name[n])))) {
      ++m, ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (starM != std::string_view::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

namespace {

std::string_view NamePart(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Seconds of a file time.
std::time_t Seconds(const struct statx_timestamp& t) {
  return static_cast<std::time_t>(t.tv_sec);
}

}  // namespace

std::string CFileInfo::GetFileDir() const {
  // The folder comes back with a slash at both ends: parts/a.nc gives /parts/, /a.nc gives / and a
  // bare name gives an empty text.
  const size_t slash = path_.rfind('/');
  if (slash == std::string::npos) return {};
  std::string dir = path_.substr(0, slash + 1);
  if (dir.front() != '/') dir.insert(dir.begin(), '/');
  return dir;
}

std::string CFileInfo::GetFileTitle() const {
  // Title and extension part at the last dot, which goes to the extension: a.tar.gz gives a.tar
  // and .gz, while .profile is all extension.
  const std::string_view name = NamePart(path_);
  return std::string(name.substr(0, name.rfind('.')));
}

std::string CFileInfo::GetFileExt() const {
  const std::string_view name = NamePart(path_);
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

bool CFileInfo::Create(const std::string& path, long userValue) {
  struct statx st {};
  // The entry describes the name itself: a symbolic link that leads nowhere still names
  // something, one that leads to a file or folder describes its target.
  if (path.empty() ||
      ::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) {
    if (path.empty() || ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW,
                                STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
      return false;
  }
  // Members are written from here on, so a failed call leaves the entry as it was.
  userValue_ = userValue;
  path_ = path;
  while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
  attributes_ = 0;
  if (S_ISDIR(st.stx_mode)) attributes_ |= FILE_ATTRIBUTE_DIRECTORY;
  if (::access(path.c_str(), W_OK) != 0) attributes_ |= FILE_ATTRIBUTE_READONLY;
  if (NamePart(path_).substr(0, 1) == ".") attributes_ |= FILE_ATTRIBUTE_HIDDEN;
  size_ = S_ISDIR(st.stx_mode) ? 0 : st.stx_size;
  written_ = Seconds(st.stx_mtime);
  accessed_ = Seconds(st.stx_atime);
  // Not every file system records a birth time; where the mask lacks it, the time of the last
  // status change stands in.
  created_ = (st.stx_mask & STATX_BTIME) ? Seconds(st.stx_btime) : Seconds(st.stx_ctime);
  // Filling the entry anew drops sums that were under way. The CRC register starts with all bits
  // set, the plain sum at 0.
  checksum_ = Running{0, 0, false};
  crc_ = Running{0xFFFFFFFF, 0, false};
  return true;
}

bool CFileInfo::CreateNewDir(const std::string& path, long userValue) {
  std::error_code ec;
  if (!path.empty()) fs::create_directories(path, ec);  // levels that exist are passed over
  return Create(path, userValue);
}

// ---- checksum and CRC
// ------------------------------------------------------------------------------

namespace {

constexpr size_t kChunk = 16384;

const std::array<uint32_t, 256>& CrcTable() {
  // Built once, at the first call, even if several threads arrive together. Each entry is the
  // effect of one byte on the reflected CRC-32 register: 128 shifts down to 1 in seven steps, and
  // the eighth gives 0xEDB88320.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  return table;
}

}  // namespace

// Goes on where the last call stopped unless restart is set; run carries the value, the bytes done
// and whether the CRC is already inverted. Checksum and CRC each have their own run, so one does
// not disturb the other.
uint32_t CFileInfo::Accumulate(Running& run, bool crc, uint64_t limit, BOOL restart,
                               const AbortFlag* abort, Counter* progress) const {
  // A limit of 0 or beyond the size means the whole file. Others round up to a four-byte word, so
  // 10 of 100 bytes become 12 and a later call starts on a word boundary.
  const uint64_t target =
      limit != 0 && limit <= size_ ? std::min<uint64_t>((limit + 3) / 4 * 4, UINT64_MAX) : size_;
  if (restart) run = Running{crc ? 0xFFFFFFFFu : 0u, 0, false};
  if (run.bytesDone >= target) return run.value;
  if (run.complemented) {  // going on after a completed CRC: back to the register
    run.value = ~run.value;
    run.complemented = false;
  }
  std::ifstream in(path_, std::ios::binary);
  if (!in) return run.value;
  in.seekg(static_cast<std::streamoff>(run.bytesDone));
  std::array<unsigned char, kChunk> buffer;
  const auto& table = CrcTable();
  while (run.bytesDone < target) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kChunk, target - run.bytesDone));
    in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(want));
    const size_t got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    // bytesDone has not moved yet, so the next call without restart reads this chunk again.
    if (abort && abort->load()) break;  // the chunk just read is not used
    if (crc) {
      for (size_t i = 0; i < got; ++i)
        run.value = table[(run.value ^ buffer[i]) & 0xFF] ^ (run.value >> 8);
    }
    size_t i = 0;
    // This loop runs for the CRC too, because progress is counted here, in bytes.
    for (; i + 4 <= got; i += 4) {
      if (!crc)
        run.value += static_cast<uint32_t>(buffer[i]) | static_cast<uint32_t>(buffer[i + 1]) << 8 |
                     static_cast<uint32_t>(buffer[i + 2]) << 16 |
                     static_cast<uint32_t>(buffer[i + 3]) << 24;
      if (progress) progress->fetch_add(4);
    }
    if (i < got) {
      // The last one to three bytes form a word with zeros above them: 01 02 03 04 05 sums to
      // 0x04030201 + 0x05 = 0x04030206.
      uint32_t word = 0;
      for (size_t k = 0; i + k < got; ++k) word |= static_cast<uint32_t>(buffer[i + k]) << (8 * k);
      if (!crc) run.value += word;
      if (progress) progress->fetch_add(got - i);
    }
    run.bytesDone += got;
    if (got < want) break;
  }
  // A CRC stopped before its target stays the raw register, from which the next call can go on.
  if (crc && run.bytesDone >= target) {
    run.value = ~run.value;
    run.complemented = true;
  }
  return run.value;
}

uint32_t CFileInfo::GetChecksum(uint64_t limit, BOOL restart, const AbortFlag* abort,
                                Counter* progress) {
  return Accumulate(checksum_, false, limit, restart, abort, progress);
}

uint32_t CFileInfo::GetCRC(uint64_t limit, BOOL restart, const AbortFlag* abort,
                           Counter* progress) {
  return Accumulate(crc_, true, limit, restart, abort, progress);
}

// ---- copying, moving, deleting
// -----------------------------------------------------------------------

namespace {

// Copies the file through a temporary file in the destination's folder, renamed over
// the destination at the end.
bool CopyFileAtomic(const std::string& from, const std::string& to) {
  const fs::path target(to);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // The temporary file lies in the target's folder because rename works within one file system.
  // mkstemp writes the final name into tmpl, which rename and unlink then use.
  std::string tmpl = (dir / ("." + target.filename().string() + ".copy-XXXXXX")).string();
  const int out = ::mkstemp(tmpl.data());
  if (out < 0) return false;
  bool ok = false;
  if (const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC); in >= 0) {
    std::array<char, kChunk> buffer;
    ok = true;
    for (;;) {
      const ssize_t got = ::read(in, buffer.data(), buffer.size());
      if (got < 0) ok = false;
      if (got <= 0) break;
      for (ssize_t done = 0; ok && done < got;) {
        const ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
        if (w <= 0)
          ok = false;
        else
          done += w;
      }
      if (!ok) break;
    }
    struct stat st {};
    // mkstemp gives access to the file's owner alone, so the source's permission bits are copied
    // over.
    if (ok && ::fstat(in, &st) == 0) ::fchmod(out, st.st_mode & 07777);
    ::close(in);
  }
  // The data is forced to disk before the file takes the target's name, and close may still report
  // a write error. Until the rename an existing target is untouched.
  if (ok && ::fsync(out) != 0) ok = false;
  if (::close(out) != 0) ok = false;
  if (ok && ::rename(tmpl.c_str(), to.c_str()) == 0) return true;
  ::unlink(tmpl.c_str());
  return false;
}

}  // namespace

BOOL CFileInfo::CopyTo(CFileInfo& destination) {
  const bool fromFolder = IsDirectory() && attributes_ != kAttributesNotFilled;
  const bool toFolder =
      destination.IsDirectory() && destination.attributes_ != kAttributesNotFilled;
  if (path_.empty()) return 0;
  if (fromFolder && !toFolder) return 0;
  if (!fromFolder) {
    // In a folder the file keeps its name; otherwise the destination's path is the new name, and
    // that entry is read anew after the copy.
    const std::string target =
        toFolder ? destination.path_ + "/" + GetFileName() : destination.path_;
    if (target.empty() || !CopyFileAtomic(path_, target)) return 0;
    if (!toFolder) destination.Create(target, destination.userValue_);
    return 1;
  }
  std::error_code ec;
  BOOL ok = 1;
  // The folder's contents are copied, not the folder itself: from /a to /d, /a/b/c.nc becomes
  // /d/b/c.nc. An entry that fails makes the answer 0, but the loop goes on with the others.
  for (fs::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    CFileInfo source;
    if (!source.Create(path_ + "/" + name)) {
      ok = 0;
      continue;
    }
    CFileInfo target;
    // A subfolder is created as its own target. For a file the target is the destination folder,
    // and the nested CopyTo adds the name.
    const bool made = source.IsDirectory() ? target.CreateNewDir(destination.path_ + "/" + name)
                                           : target.Create(destination.path_);
    if (!made || !source.CopyTo(target)) ok = 0;
  }
  return ec ? 0 : ok;
}

BOOL CFileInfo::MoveTo(CFileInfo& destination) {
  // The source goes after a complete copy. DestroyObject refuses a source outside the user's tool
  // sets, so the copy then stays and the answer is 0.
  return CopyTo(destination) && DestroyObject() ? 1 : 0;
}

BOOL CFileInfo::DestroyObject() {
  if (path_.empty()) return 0;
  std::error_code ec;
  // Only the user's own tool sets may go; the shipped folder is never changed.
  fs::path userSets;
  try {
    userSets = files::UserCamFolder("TOOLSETS");
  } catch (const com::ComError& e) {
    // No folder of the user's own: nothing may go, the refusal this FALSE answers, and why
    // in the error record.
    return AnswerWithCause(e, BOOL{0});
  }
  // The root and, below, the entry's parent folder are both resolved, so that they are compared as
  // real locations.
  const fs::path root = fs::weakly_canonical(userSets, ec);
  if (ec) return 0;
  // The name itself is not resolved: a symbolic link is judged, and removed, as a link.
  const fs::path absolute = fs::absolute(path_, ec).lexically_normal();
  if (ec || !absolute.has_filename()) return 0;
  const fs::path target = fs::weakly_canonical(absolute.parent_path(), ec) / absolute.filename();
  if (ec) return 0;
  const fs::path rel = target.lexically_relative(root);
  // With the root /u/sets, /u/sets/a gives "a" and passes; /u/sets itself gives "." and /u/other
  // gives "../other", and both are refused.
  if (rel.empty() || rel == "." || *rel.begin() == "..") return 0;
  const auto status = fs::symlink_status(target, ec);
  if (ec || !fs::exists(status)) return 0;
  fs::remove_all(target, ec);  // never follows links inside the tree either
  // The answer depends on whether the entry is gone, not on the error code of remove_all.
  return fs::exists(fs::symlink_status(target, ec)) ? 0 : 1;
}

// ---- arrays
// -------------------------------------------------------------------------------------------

int CFileInfoArray::AddFileInfo(const CFileInfo& entry, long flags) {
  // The place is found by walking the array from the front, which relies on the entries having
  // been added with the same flags.
  const int size = GetSize();
  const bool foldersFirst = flags & FIA_FOLDERS_FIRST;
  const bool foldersLast = !foldersFirst && (flags & FIA_FOLDERS_LAST);
  const bool isFolder = entry.IsDirectory();
  int begin = 0, end = size, boundary = size;
  if (foldersFirst || foldersLast) {
    int first = size;  // the first file (folders first) or the first folder (folders last)
    for (int i = 0; i < size; ++i)
      if (static_cast<bool>(entries_[i].IsDirectory()) == foldersLast) {
        first = i;
        break;
      }
    boundary = first;
    // The range from begin to end is the entry's own group. With folders first and two folders
    // before three files, a new file is sorted into 2 to 5.
    const bool inFirstGroup = foldersFirst ? isFolder : !isFolder;
    begin = inFirstGroup ? 0 : first;
    end = inFirstGroup ? first : size;
  }
  // Without a sort flag the entry goes to the border between the groups, or to the end when
  // folders and files are not separated.
  int at = boundary;
  const bool byName = flags & FIA_SORT_BY_NAME;
  const bool bySize = !byName && (flags & FIA_SORT_BY_SIZE);
  if (byName || bySize) {
    const bool descending = flags & FIA_SORT_DESCENDING;
    at = end;
    for (int i = begin; i < end; ++i) {
      const CFileInfo& e = entries_[i];
      const int cmp = byName ? e.GetFilePath().compare(entry.GetFilePath())
                             : (e.GetLength64() < entry.GetLength64()   ? -1
                                : e.GetLength64() > entry.GetLength64() ? 1
                                                                        : 0);
      // Stops at the first entry that does not belong before the new one, so an equal entry ends
      // up behind it. Sizes 10 and 30 take a 20 at index 1, and so do 30 and 10 in descending
      // order.
      if (descending ? cmp <= 0 : cmp >= 0) {
        at = i;
        break;
      }
    }
  }
  entries_.insert(entries_.begin() + at, entry);
  return at;
}

int CFileInfoArray::AddFile(const std::string& path, long flags) {
  CFileInfo entry;
  if (!entry.Create(path, 0)) return -1;
  return AddFileInfo(entry, flags);
}

int CFileInfoArray::AddDir(const std::string& folder, const std::string& mask, BOOL recurse,
                           long flags, BOOL includeFolders, const CFileInfo::AbortFlag* abort,
                           CFileInfo::Counter* counter) {
  // "dir/prefix": the entries of dir whose names begin with prefix ("" for "dir/").
  const size_t slash = folder.rfind('/');
  // The folder /t/ab with the mask *.nc searches /t/ for files matching ab*.nc.
  const std::string dir = slash == std::string::npos ? "." : folder.substr(0, slash + 1);
  const std::string prefix = slash == std::string::npos ? folder : folder.substr(slash + 1);
  const auto aborted = [abort] { return abort && abort->load(); };
  int added = 0;
  const auto add = [&](const std::string& path) {
    CFileInfo entry;
    if (!entry.Create(path, 0)) return;
    AddFileInfo(entry, flags);
    ++added;
    // The counter moves here alone, so entries from the recursive calls, whose counts are added up
    // below, are not counted in it twice.
    if (counter) counter->fetch_add(1);
  };
  // The listing, in name order so that equal runs give equal arrays.
  struct Listed {
    std::string name;
    bool folder, link;
  };
  std::vector<Listed> listing;
  std::error_code ec;
  for (fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code kindEc;
    // is_directory follows links, so a link to a folder sets both flags. An entry whose kind
    // cannot be read counts as a file.
    const bool folder = it->is_directory(kindEc);
    const bool link = it->is_symlink(kindEc);
    listing.push_back({it->path().filename().string(), folder, link});
  }
  std::sort(listing.begin(), listing.end(),
            [](const Listed& a, const Listed& b) { return a.name < b.name; });
  // First pass: the folders (the mask does not apply to them). Links to folders are
  // listed but not entered, so a link loop ends.
  for (const Listed& e : listing) {
    // The recursive call passes a path ending in a slash, so the prefix limits the first level and
    // is empty below it.
    if (e.folder && MatchesMask(prefix + "*", e.name)) {
      const std::string path = dir + e.name;
      if (includeFolders) add(path);
      if (recurse && !e.link && !aborted())
        added += AddDir(path + "/", mask, recurse, flags, includeFolders, abort, counter);
    }
    // An abort keeps the entries added so far and answers their number.
    if (aborted()) return added;
  }
  // Second pass: the files that match the mask.
  for (const Listed& e : listing) {
    if (!e.folder && MatchesMask(prefix + mask, e.name)) add(dir + e.name);
    if (aborted()) return added;
  }
  return added;
}

}  // namespace common
