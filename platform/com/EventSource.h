#pragma once
// Connection points, simplified: a source keeps its sinks with an event mask each;
// Connect returns a cookie, Disconnect takes it back. A sink may disconnect itself, or
// connect others, while an event is being fired.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace com {

template <class Sink>
class EventSource {
 public:
  uint32_t Connect(std::shared_ptr<Sink> sink, uint32_t mask = 0xFFFFFFFFu) {
    std::lock_guard lock(mutex_);
    uint32_t cookie = ++lastCookie_;
    entries_.push_back({cookie, mask, std::move(sink)});
    return cookie;
  }

  bool Disconnect(uint32_t cookie) {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->cookie == cookie) {
        entries_.erase(it);
        return true;
      }
    }
    return false;
  }

  bool SetMask(uint32_t cookie, uint32_t mask) {
    std::lock_guard lock(mutex_);
    for (auto& e : entries_)
      if (e.cookie == cookie) {
        e.mask = mask;
        return true;
      }
    return false;
  }

  size_t Count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

  // Calls f(Sink&) on every sink whose mask has one of the bits of `event`, in the order
  // they connected. Sinks disconnected during the call are skipped.
  template <class F>
  void Fire(uint32_t event, F&& f) {
    std::vector<Entry> snapshot;
    {
      std::lock_guard lock(mutex_);
      snapshot = entries_;
    }
    for (auto& e : snapshot) {
      if (!(e.mask & event)) continue;
      if (!StillConnected(e.cookie)) continue;
      f(*e.sink);
    }
  }

 private:
  struct Entry {
    uint32_t cookie;
    uint32_t mask;
    std::shared_ptr<Sink> sink;
  };

  bool StillConnected(uint32_t cookie) const {
    std::lock_guard lock(mutex_);
    for (auto& e : entries_)
      if (e.cookie == cookie) return true;
    return false;
  }

  mutable std::mutex mutex_;
  uint32_t lastCookie_ = 0;
  std::vector<Entry> entries_;
};

}  // namespace com
