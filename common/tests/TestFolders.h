/*
 * Each object changes something outside the program in its constructor and puts it back in its
 * destructor, so a test cleans up even when it leaves early. Neither type can be copied, since a
 * second object would undo the same change again.
 */
#pragma once
// Test fixtures: a temporary folder removed at the end, and an environment variable set
// for the lifetime of an object.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace common::testing {

class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    // The process id separates parallel test runs, the counter the folders within one. A leftover
    // of an earlier process with the same id is cleared first.
    path_ = std::filesystem::temp_directory_path() /
            ("kcam-common-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    // Errors go to ec, as a destructor must not throw. Owner rights are added to an entry before
    // the iterator steps into it, so folders a test has locked can be removed.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string Str() const { return path_.string(); }
  // Writes a file below the folder (making its folders) and returns its path.
  std::filesystem::path Write(const std::string& name, const std::string& data) const {
    const auto p = path_ / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << data;
    return p;
  }

 private:
  std::filesystem::path path_;
};

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // Copied before setenv, which may invalidate getenv's pointer.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_.c_str(), old_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace common::testing
