#pragma once
// File and folder entries with a resumable checksum and CRC, copying, moving and
// deleting; and arrays of entries kept in folder groups and sort order, filled from a
// folder listing. Paths use '/'.
//
// The abort flags and progress counters may be shared with a watching thread; the
// entries and arrays themselves are changed by one thread at a time.
#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "CommonTypes.h"

namespace common {

// Attribute bits of an entry.
inline constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x1;  // the user cannot write it
inline constexpr uint32_t FILE_ATTRIBUTE_HIDDEN = 0x2;    // its name begins with '.'
inline constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr uint32_t kAttributesNotFilled = 0xFFFFFFFF;

class CFileInfo {
 public:
  using AbortFlag = std::atomic<bool>;
  using Counter = std::atomic<uint64_t>;

  CFileInfo() = default;

  // Fills the entry from the file or folder at the path; false (entry unchanged) when
  // there is none.
  bool Create(const std::string& path, long userValue = 0);
  // Makes every missing folder along the path, then Create.
  bool CreateNewDir(const std::string& path, long userValue = 0);

  const std::string& GetFilePath() const { return path_; }
  std::string GetFileDrive() const { return {}; }
  std::string GetFileDir() const;    // "/a/b/" of "/a/b/c.txt"
  std::string GetFileTitle() const;  // "c"
  std::string GetFileExt() const;    // ".txt"
  std::string GetFileRoot() const { return GetFileDrive() + GetFileDir(); }
  std::string GetFileName() const { return GetFileTitle() + GetFileExt(); }
  uint64_t GetLength64() const { return size_; }
  uint32_t GetLength() const { return static_cast<uint32_t>(size_); }
  std::time_t GetCreationTime() const { return created_; }
  std::time_t GetLastAccessTime() const { return accessed_; }
  std::time_t GetLastWriteTime() const { return written_; }
  uint32_t GetAttributes() const { return attributes_; }
  long GetUserValue() const { return userValue_; }

  uint32_t IsReadOnly() const { return attributes_ & FILE_ATTRIBUTE_READONLY; }
  uint32_t IsHidden() const { return attributes_ & FILE_ATTRIBUTE_HIDDEN; }
  uint32_t IsSystem() const { return attributes_ & 0x4; }
  uint32_t IsDirectory() const { return attributes_ & FILE_ATTRIBUTE_DIRECTORY; }
  uint32_t IsArchived() const { return attributes_ & 0x20; }
  uint32_t IsTemporary() const { return attributes_ & 0x100; }
  uint32_t IsCompressed() const { return attributes_ & 0x800; }
  bool IsNormal() const { return attributes_ == 0; }

  // The word sum (little-endian 32-bit words, a last partial word zero-padded) and the
  // CRC-32 of the first `limit` bytes (raised to a multiple of 4; 0 or more than the size:
  // the whole file). Both resume where an earlier call stopped unless `restart` is set;
  // an abort stops after the current chunk without counting it. `progress` counts the
  // bytes processed.
  uint32_t GetChecksum(uint64_t limit = 0, BOOL restart = 1, const AbortFlag* abort = nullptr,
                       Counter* progress = nullptr);
  uint32_t GetCRC(uint64_t limit = 0, BOOL restart = 1, const AbortFlag* abort = nullptr,
                  Counter* progress = nullptr);

  // A file onto a file or into a folder, or a folder's content onto a folder. A file is
  // written to a temporary file beside the destination and renamed over it, so a failed
  // copy leaves the destination as it was.
  BOOL CopyTo(CFileInfo& destination);
  // CopyTo, then DestroyObject of this entry; TRUE only when both succeed.
  BOOL MoveTo(CFileInfo& destination);
  // Deletes the file or folder tree, only when it lies inside the CAM folder's
  // "TOOLSETS" folder; symbolic links are removed as links. TRUE when it is gone.
  BOOL DestroyObject();

 private:
  struct Running {
    uint32_t value = 0;
    uint64_t bytesDone = 0;
    bool complemented = false;  // the CRC's final value is stored
  };
  uint32_t Accumulate(Running& run, bool crc, uint64_t limit, BOOL restart, const AbortFlag* abort,
                      Counter* progress) const;

  long userValue_ = 0;
  std::string path_;
  uint32_t attributes_ = kAttributesNotFilled;
  uint64_t size_ = 0;
  std::time_t created_ = 0, accessed_ = 0, written_ = 0;
  Running checksum_{0, 0, false};
  Running crc_{0xFFFFFFFF, 0, false};
};

// Flags of sorted insertion.
inline constexpr long FIA_SORT_DESCENDING = 0x1;
inline constexpr long FIA_SORT_BY_SIZE = 0x2;
inline constexpr long FIA_SORT_BY_NAME = 0x4;
inline constexpr long FIA_FOLDERS_FIRST = 0x8;
inline constexpr long FIA_FOLDERS_LAST = 0x10;

class CFileInfoArray {
 public:
  virtual ~CFileInfoArray() = default;

  // The entry of an existing path, inserted at its place; -1 (nothing added) when the
  // path names nothing.
  int AddFile(const std::string& path, long flags);
  // The folder's entries: with `includeFolders` its subfolders, with `recurse` the
  // content of its subfolders (symbolic links to folders are listed, not entered), and
  // its files whose names match the mask ('*' and '?', any case). `folder` ends with '/';
  // without it, the entries of its parent whose names begin with its last part are
  // listed. Returns how many entries were added; `counter` counts them as they come.
  int AddDir(const std::string& folder, const std::string& mask, BOOL recurse, long flags,
             BOOL includeFolders, const CFileInfo::AbortFlag* abort = nullptr,
             CFileInfo::Counter* counter = nullptr);

  int GetSize() const { return static_cast<int>(entries_.size()); }
  const CFileInfo& operator[](int i) const { return entries_[static_cast<size_t>(i)]; }
  const CFileInfo& GetAt(int i) const { return (*this)[i]; }
  void RemoveAll() { entries_.clear(); }

 protected:
  // Inserts a copy of the entry at its place by folder group and sort key; its index.
  virtual int AddFileInfo(const CFileInfo& entry, long flags);

 private:
  std::vector<CFileInfo> entries_;
};

// Whether a file name matches a mask of '*' and '?', without regard to ASCII case.
bool MatchesMask(std::string_view mask, std::string_view name);

}  // namespace common
