#pragma once
// Working arrays that keep their memory from one call to the next on the same thread.
//
// The routines on long contours build arrays of thousands of elements on every call. Once
// freed, that memory may go back to the system and return as fresh pages that the next call
// has to fault in again, which can cost more than the work done on it. A ScratchVector takes
// an array that an earlier one on this thread gave back (emptied, with its capacity) and
// gives its own back when it goes out of scope. It starts empty like any new vector, so no
// result depends on which array it got.
#include <cstddef>
#include <utility>
#include <vector>

namespace geometry {

template <class T>
class ScratchVector : public std::vector<T> {
 public:
  ScratchVector() : std::vector<T>(Take()) {}
  explicit ScratchVector(size_t count) : ScratchVector() { this->resize(count); }
  ScratchVector(const ScratchVector&) = delete;
  ScratchVector& operator=(const ScratchVector& other) {
    std::vector<T>::operator=(other);
    return *this;
  }
  ~ScratchVector() { Give(std::move(static_cast<std::vector<T>&>(*this))); }

 private:
  // A few arrays per element type are kept, none larger than this: one huge call does not
  // hold its memory for the rest of the thread's life.
  static constexpr size_t kKeepArrays = 32;
  static constexpr size_t kKeepBytes = size_t{64} << 20;

  struct Shelf {
    std::vector<std::vector<T>> arrays;
    ~Shelf() { Closed() = true; }
  };
  static Shelf& TheShelf() {
    thread_local Shelf shelf;
    return shelf;
  }
  // Set once the thread's shelf is gone (a scratch array released during thread exit).
  static bool& Closed() {
    thread_local bool closed = false;
    return closed;
  }

  static std::vector<T> Take() {
    if (Closed()) return {};
    auto& arrays = TheShelf().arrays;
    if (arrays.empty()) return {};
    std::vector<T> v = std::move(arrays.back());
    arrays.pop_back();
    return v;
  }

  static void Give(std::vector<T>&& v) {
    if (Closed() || v.capacity() == 0 || v.capacity() > kKeepBytes / sizeof(T)) return;
    auto& arrays = TheShelf().arrays;
    if (arrays.size() >= kKeepArrays) return;
    v.clear();
    arrays.push_back(std::move(v));
  }
};

}  // namespace geometry
