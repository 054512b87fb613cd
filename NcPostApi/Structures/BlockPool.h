#pragma once
// Blocks of one size kept for reuse by the thread that freed them. A G program is built
// from hundreds of thousands of small objects (lines, words, list nodes) that are made one
// after the other and freed together; reusing their blocks spares the general allocator
// most of that work. A thread keeps a bounded number of free blocks of each size and
// gives them back to the system when it ends.
#include <cstddef>
#include <new>

// Under AddressSanitizer every block goes back to the sanitizer, which then still sees a
// block used after it was freed.
#if defined(__SANITIZE_ADDRESS__)
#define KCAM_BLOCK_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KCAM_BLOCK_POOL_OFF 1
#endif
#endif

template <std::size_t Size>
class BlockPool {
 public:
  // Up to 128 MB of each size: enough to write the next program of the same size again
  // without asking the system for memory.
  static constexpr std::size_t kMaxKept = (std::size_t{128} << 20) / (Size < 8 ? 8 : Size);
  static constexpr std::size_t kBlock = Size < sizeof(void*) ? sizeof(void*) : Size;

  static void* Allocate() {
#ifdef KCAM_BLOCK_POOL_OFF
    return ::operator new(kBlock);
#endif
    Kept& kept = Local();
    if (Free* b = kept.head) {
      kept.head = b->next;
      --kept.count;
      // Kept blocks were freed long ago and are out of the cache: start bringing in the
      // next one now, every cache line of it (a word spans several, and its constructor
      // writes them all), so the next allocation does not wait for it.
      if (kept.head)
        for (std::size_t at = 0; at < kBlock; at += 64)
          __builtin_prefetch(reinterpret_cast<const char*>(kept.head) + at, 1);
      return b;
    }
    return ::operator new(kBlock);
  }

  static void Release(void* p) noexcept {
    if (!p) return;
#ifdef KCAM_BLOCK_POOL_OFF
    ::operator delete(p);
    return;
#endif
    Kept& kept = Local();
    if (kept.ended || kept.count >= kMaxKept) {
      ::operator delete(p);
      return;
    }
    if (!kept.watched) {
      kept.watched = true;
      static_cast<void>(Watcher());  // frees what is kept when the thread ends
    }
    Free* b = static_cast<Free*>(p);
    b->next = kept.head;
    kept.head = b;
    ++kept.count;
  }

 private:
  struct Free {
    Free* next;
  };
  // Trivially destructible, so still usable by objects freed after the thread's other
  // thread-local objects are gone (it then keeps nothing).
  struct Kept {
    Free* head;
    std::size_t count;
    bool watched;
    bool ended;
  };
  struct EndOfThread {
    ~EndOfThread() {
      Kept& kept = Local();
      while (Free* b = kept.head) {
        kept.head = b->next;
        ::operator delete(b);
      }
      kept.count = 0;
      kept.ended = true;
    }
  };
  static Kept& Local() {
    thread_local Kept kept{};
    return kept;
  }
  static EndOfThread& Watcher() {
    thread_local EndOfThread watcher;
    return watcher;
  }
};

// Class-level allocation through the pool of the class's own size.
#define KCAM_POOLED(Class)                                                                  \
  static void* operator new(std::size_t n) {                                                \
    return n == sizeof(Class) ? BlockPool<sizeof(Class)>::Allocate() : ::operator new(n);   \
  }                                                                                         \
  static void operator delete(void* p, std::size_t n) noexcept {                            \
    if (n == sizeof(Class))                                                                 \
      BlockPool<sizeof(Class)>::Release(p);                                                 \
    else                                                                                    \
      ::operator delete(p);                                                                 \
  }
