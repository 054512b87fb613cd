#pragma once
// A map from the IDs a drawing gives out to values. The IDs count up from 1, so nearly all
// of them sit in a vector by index (a look-up touches one slot); an ID far beyond the
// others, as a file may hold, goes to a hash map. A value equal to V{} means "absent".
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace host {

template <class V>
class IdMap {
 public:
  // The value, or null when absent.
  const V* Find(int32_t id) const {
    if (InDense(id)) {
      const V& v = dense_[static_cast<size_t>(id)];
      return v == V{} ? nullptr : &v;
    }
    auto it = sparse_.find(id);
    return it == sparse_.end() || it->second == V{} ? nullptr : &it->second;
  }
  V* Find(int32_t id) { return const_cast<V*>(static_cast<const IdMap*>(this)->Find(id)); }
  // The value, made V{} when absent.
  V& operator[](int32_t id) {
    ++writes_;
    if (!InDense(id) && id >= 0 && static_cast<size_t>(id) < 2 * writes_ + kSlack) Grow(static_cast<size_t>(id));
    if (InDense(id)) return dense_[static_cast<size_t>(id)];
    return sparse_[id];
  }
  void Erase(int32_t id) {
    if (InDense(id))
      dense_[static_cast<size_t>(id)] = V{};
    else
      sparse_.erase(id);
  }

 private:
  static constexpr size_t kSlack = 1024;
  bool InDense(int32_t id) const { return id >= 0 && static_cast<size_t>(id) < dense_.size(); }
  // Takes the sparse values that now fall within the vector into it.
  void Grow(size_t id) {
    dense_.resize(std::max(id + 1, dense_.size() * 2));
    for (auto it = sparse_.begin(); it != sparse_.end();) {
      if (InDense(it->first)) {
        dense_[static_cast<size_t>(it->first)] = std::move(it->second);
        it = sparse_.erase(it);
      } else {
        ++it;
      }
    }
  }

  std::vector<V> dense_;
  std::unordered_map<int32_t, V> sparse_;
  size_t writes_ = 0;
};

}  // namespace host
