#include "Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

#include "ComError.h"
#include "FaultPoint.h"

namespace files {

namespace {

[[noreturn]] void Fail(com::HRESULT hr, const std::string& what, const fs::path& path, int err = 0) {
  std::string d = what + ": " + path.string();
  if (err) d += " (" + std::string(std::strerror(err)) + ")";
  throw com::ComError(hr, d, "files");
}

// Writes all of the data; the errno of the failure, or 0.
int WriteAll(int fd, std::string_view data) {
  // A test's failed write fails as a full disk would.
  if (com::Fault("file write")) return ENOSPC;
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return 0;
}

// The name of a temporary of `target`: "." + its name + ".tmp" + digits.
bool IsTemporaryOf(const std::string& name, const std::string& target) {
  const std::string prefix = "." + target + ".tmp";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (size_t i = prefix.size(); i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

// Removes the temporaries of `path` left by writes that were killed: no writer holds their
// lock, and they are older than a write takes to begin holding it.
void RemoveStaleTemporaries(const fs::path& dir, const fs::path& path) {
  const std::string target = path.filename().string();
  const auto oldest = fs::file_time_type::clock::now() - std::chrono::seconds(kStaleTemporaryAgeSeconds);
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!IsTemporaryOf(it->path().filename().string(), target)) continue;
    std::error_code timeError;
    if (!it->is_regular_file(timeError) || it->last_write_time(timeError) > oldest || timeError)
      continue;
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(it->path().c_str());
    ::close(fd);
  }
}

}  // namespace

void WriteFileAtomic(const fs::path& path, std::string_view data) {
  WriteFileAtomicFrom(path, [&](const FileSink& sink) { sink(data); });
}

namespace {

// A temporary being written: removed when it goes out of scope before it was renamed.
struct Temporary {
  fs::path name;
  int fd = -1;
  ~Temporary() {
    if (fd >= 0) ::close(fd);
    if (!name.empty()) ::unlink(name.c_str());
  }
};

// Pieces are gathered to about this size before they are written.
constexpr size_t kWriteChunkBytes = size_t{1} << 20;

}  // namespace

void WriteFileAtomicFrom(const fs::path& path, const std::function<void(const FileSink&)>& produce) {
  fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::random_device rd;
  std::string tmpName = "." + path.filename().string() + ".tmp" + std::to_string(rd() % 1000000);
  Temporary tmp;
  RemoveStaleTemporaries(dir, path);
  tmp.fd = ::open((dir / tmpName).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (tmp.fd < 0) Fail(com::E_ACCESSDENIED, "Cannot write file", path, errno);
  tmp.name = dir / tmpName;
  // Held until the file is closed: the mark of a write that is still going on.
  ::flock(tmp.fd, LOCK_EX);
  std::string pending;
  auto flush = [&] {
    if (int err = WriteAll(tmp.fd, pending)) Fail(com::E_FAIL, "Cannot write file", path, err);
    pending.clear();
  };
  produce([&](std::string_view piece) {
    if (pending.size() + piece.size() > kWriteChunkBytes) {
      flush();
      if (piece.size() > kWriteChunkBytes) {
        if (int err = WriteAll(tmp.fd, piece)) Fail(com::E_FAIL, "Cannot write file", path, err);
        return;
      }
    }
    pending.append(piece);
  });
  flush();
  const int fd = tmp.fd;
  tmp.fd = -1;
  if (::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    Fail(com::E_FAIL, "Cannot write file", path, err);
  }
  if (::close(fd) != 0) Fail(com::E_FAIL, "Cannot write file", path, errno);
  // Keep the permissions of a file being replaced.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) ::chmod(tmp.name.c_str(), st.st_mode & 07777);
  if (::rename(tmp.name.c_str(), path.c_str()) != 0) Fail(com::E_FAIL, "Cannot replace file", path, errno);
  tmp.name.clear();
}

void WriteInPlace(const fs::path& path, std::string_view data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) Fail(com::E_ACCESSDENIED, "Cannot write file", path, errno);
  if (int err = WriteAll(fd, data)) {
    ::close(fd);
    Fail(com::E_FAIL, "Cannot write file", path, err);
  }
  if (::close(fd) != 0 && errno != EINTR) Fail(com::E_FAIL, "Cannot write file", path, errno);
}

std::string ReadFile(const fs::path& path, size_t maxBytes) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) Fail(com::E_INVALIDARG, "Not a readable file", path);
  auto size = fs::file_size(path, ec);
  if (ec) Fail(com::E_FAIL, "Cannot read file", path);
  if (size > maxBytes) Fail(com::E_OUTOFMEMORY, "File too large", path);
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(com::E_ACCESSDENIED, "Cannot open file", path, errno);
  std::string data(static_cast<size_t>(size), '\0');
  in.read(data.data(), static_cast<std::streamsize>(size));
  data.resize(static_cast<size_t>(in.gcount()));
  return data;
}

namespace {

// The folder of one of the user's kinds of files: the override, else the XDG folder, else
// the one under the home folder; made with mode 0700 when it does not exist yet.
fs::path UserFolder(const char* overrideVar, const char* xdgVar, const char* homeRel) {
  std::optional<fs::path> dir = UserFolderPath(overrideVar, xdgVar, homeRel);
  return MakePrivateFolder(dir ? *dir : fs::temp_directory_path() / "kelvor-cam");
}

}  // namespace

std::optional<fs::path> UserFolderPath(const char* overrideVar, const char* xdgVar,
                                       const char* homeRel) {
  if (const char* c = std::getenv(overrideVar); c && *c) return fs::path(c);
  if (const char* x = std::getenv(xdgVar); x && *x) return fs::path(x) / "kelvor-cam";
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / homeRel / "kelvor-cam";
  return std::nullopt;
}

fs::path MakePrivateFolder(const fs::path& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) Fail(com::E_ACCESSDENIED, "Cannot create folder", dir, ec.value());
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  return dir;
}

fs::path ConfigDir() {
  return UserFolder("KCAM_CONFIG_DIR", "XDG_CONFIG_HOME", ".config");
}

fs::path DataDir() {
  return UserFolder("KCAM_DATA_DIR", "XDG_DATA_HOME", ".local/share");
}

fs::path ResolveInside(const fs::path& folder, std::string_view name) {
  std::string n(name);
  for (char& c : n)
    if (c == '\\') c = '/';
  if (n.find('\0') != std::string::npos) Fail(com::E_ACCESSDENIED, "Name not allowed", fs::path("<NUL>"));
  fs::path rel(n);
  if (n.empty() || rel.is_absolute() || rel.has_root_name())
    Fail(com::E_ACCESSDENIED, "Name must lie inside the folder", rel);
  fs::path norm = rel.lexically_normal();
  auto first = norm.begin();
  if (first != norm.end() && *first == "..")
    Fail(com::E_ACCESSDENIED, "Name leaves the folder", rel);
  return folder / norm;
}

}  // namespace files
