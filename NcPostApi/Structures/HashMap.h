#pragma once
// String-keyed hash map of the G-code library: a fixed table of 97 bucket lists, keys
// compared without regard to ASCII letter case. The walking order (bucket by bucket,
// within a bucket in the order of adding) decides the order of saved files and listings,
// so the hash is fixed byte for byte on every platform and in every locale.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "AllocList.h"
#include "Iterators.h"

constexpr int32_t kDefaultHashSize = 97;

namespace hashdetail {

constexpr unsigned char UpperAscii(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

struct HashTables {
  static constexpr size_t kPowers = 256;
  int8_t upper[256]{};        // the byte, ASCII letters upper-cased, as a signed value
  int8_t exact[256]{};        // the byte as a signed value
  int32_t powers[kPowers]{};  // 997^i modulo the default size
  constexpr HashTables() {
    for (int i = 0; i < 256; ++i) {
      exact[i] = static_cast<int8_t>(static_cast<unsigned char>(i));
      upper[i] = static_cast<int8_t>(UpperAscii(static_cast<unsigned char>(i)));
    }
    int32_t m = 1;
    for (size_t i = 0; i < kPowers; ++i, m = (m * 997) % kDefaultHashSize) powers[i] = m;
  }
};

inline constexpr HashTables kTables{};

// Every step of the map's hash (h = (c * m + h) rem size, m = m * 997 rem size, bytes
// signed, a negative end result plus the size) keeps h congruent to the sum of the
// bytes times the powers of 997 with |h| < size; so the bucket is that sum's
// non-negative remainder, which is summed here without a division per byte.
inline int32_t HashDefaultSize(std::string_view key, bool ignoreCase) {
  const int8_t* map = ignoreCase ? kTables.upper : kTables.exact;
  const size_t n = key.size();
  const size_t head = n < HashTables::kPowers ? n : HashTables::kPowers;
  // |byte * power| <= 128 * 96, so 256 terms fit a 32-bit sum.
  int32_t headSum = 0;
  for (size_t i = 0; i < head; ++i) headSum += map[static_cast<unsigned char>(key[i])] * kTables.powers[i];
  int64_t sum = headSum;
  if (head < n) {  // keys longer than the table: go on with the powers step by step
    int32_t m = (kTables.powers[HashTables::kPowers - 1] * 997) % kDefaultHashSize;
    for (size_t i = head; i < n; ++i) {
      sum = (sum + map[static_cast<unsigned char>(key[i])] * m) % kDefaultHashSize;
      m = (m * 997) % kDefaultHashSize;
    }
  }
  int32_t h = static_cast<int32_t>(sum % kDefaultHashSize);
  return h < 0 ? h + kDefaultHashSize : h;
}

// A number that no map has had before: a map takes a new one whenever an entry is added
// or removed, so a (map, generation) pair seen again means the same entries.
inline uint64_t NextGeneration() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace hashdetail

// A look-up remembered by its caller: the value found for a key stays valid while the map
// and its generation are the same (entries never move while they exist).
template <class VALUE>
struct HashRef {
  const void* map = nullptr;
  uint64_t generation = 0;
  VALUE* value = nullptr;
};

namespace hashdetail {
// How many leading bytes two texts of one size share in whole groups of eight: names are
// nearly always spelled alike, and equal groups need no byte-by-byte rule.
inline size_t EqualGroups(std::string_view a, std::string_view b) {
  size_t i = 0;
  for (; i + 8 <= a.size(); i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) break;
  }
  return i;
}
}  // namespace hashdetail

// Exact comparison, inline: the names compared on every move are short, and equal more
// often than not.
inline bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = hashdetail::EqualGroups(a, b); i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// ASCII-only case-insensitive comparison, used for every name of the library.
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  size_t i = hashdetail::EqualGroups(a, b);
  for (; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // Equal without regard to case: equal, or letters differing in the case bit only.
    if (x != y && ((x ^ y) != 0x20 || hashdetail::UpperAscii(x) != hashdetail::UpperAscii(y))) return false;
  }
  return true;
}

template <class VALUE>
class HashEntry {
 public:
  HashEntry() = default;
  HashEntry(const HashEntry&) = default;
  HashEntry& operator=(const HashEntry&) = default;
  virtual ~HashEntry() = default;
  const std::string& Key() const { return key; }
  void SetKey(std::string_view k) { key = k; }
  VALUE& Value() { return value; }
  const VALUE& Value() const { return value; }
  void SetValue(const VALUE& v) { value = v; }

 private:
  std::string key;
  VALUE value{};
};

class HashFunction {
 public:
  virtual ~HashFunction() = default;
  virtual bool Compare(std::string_view searchKey, std::string_view storedKey) const {
    return false;
  }
  virtual int32_t Hash(std::string_view key, int32_t size) const { return 0; }
};

class StringHashFunction : public HashFunction {
 public:
  bool ignoreCase = true;
  bool Compare(std::string_view searchKey, std::string_view storedKey) const override;
  int32_t Hash(std::string_view key, int32_t size) const override;
};

extern const StringHashFunction DefaultStringHash;

template <class VALUE>
class HashMap : public CJabber {
 public:
  using Entry = HashEntry<VALUE>;
  using Bucket = CLIST<Entry>;
  using ValueType = VALUE;

  HashMap() { Create(kDefaultHashSize); }
  HashMap(const HashMap&) = delete;
  HashMap& operator=(const HashMap&) = delete;
  ~HashMap() override { delete[] buckets; }

  void SetHashFunction(const HashFunction* f) { hashFunction = f; }
  int32_t GetHashSize() const { return Hash_Size; }

  void Create(int32_t size) {
    if (buckets && size == Hash_Size) return;
    Bucket temp;
    if (buckets) {
      for (int32_t i = 0; i < Hash_Size; ++i) temp.AppendList(buckets[i]);
      delete[] buckets;
      buckets = nullptr;
    }
    if (size <= 1) {
      ReportAssertion("Structures\\HashMap", 229, "Wrong Hash_Size value passed.");
      return;
    }
    Hash_Size = size;
    generation = hashdetail::NextGeneration();
    buckets = new Bucket[Hash_Size];
    while (auto* node = temp.RemoveHead()) buckets[HashIndex(node->Value().Key())].AddTail(node);
  }

  int32_t HashIndex(std::string_view key) const {
    if (hashFunction == &DefaultStringHash && Hash_Size == kDefaultHashSize)
      return hashdetail::HashDefaultSize(key, DefaultStringHash.ignoreCase);
    if (!hashFunction) {
      ReportAssertion("Structures\\HashMap", 261, "Hash function is NULL when it's needed.");
      return 0;
    }
    return hashFunction->Hash(key, Hash_Size);
  }
  bool Compare(std::string_view searchKey, std::string_view storedKey) const {
    if (hashFunction == &DefaultStringHash && DefaultStringHash.ignoreCase) return EqualsNoCase(searchKey, storedKey);
    return hashFunction ? hashFunction->Compare(searchKey, storedKey) : searchKey == storedKey;
  }

  Entry* FindInBucket(std::string_view key, int32_t index) {
    if (!EnsureTable()) return nullptr;
    if (index < 0 || index >= Hash_Size) {
      ReportAssertion("Structures\\HashMap", 313, "Value of hash function passed is out of bounds.");
      return nullptr;
    }
    for (auto* node = buckets[index].GetHead(); node; node = node->GetNext())
      if (Compare(key, node->Value().Key())) return &node->Value();
    return nullptr;
  }
  Entry* Find(std::string_view key) {
    if (!EnsureTable()) return nullptr;
    return FindInBucket(key, HashIndex(key));
  }
  const Entry* Find(std::string_view key) const { return const_cast<HashMap*>(this)->Find(key); }
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  // The value of a key, without creating anything; null when absent.
  VALUE* FindValue(std::string_view key) {
    Entry* e = Find(key);
    return e ? &e->Value() : nullptr;
  }
  const VALUE* FindValue(std::string_view key) const {
    const Entry* e = Find(key);
    return e ? &e->Value() : nullptr;
  }

  virtual Entry* GetOrCreate(std::string_view key) { return GetOrCreateHere(key); }
  virtual Entry* Set(std::string_view key, const VALUE& value) {
    Entry* e = GetOrCreateHere(key);
    if (e) e->Value() = value;
    return e;
  }
  VALUE* Get(std::string_view key) {
    if (!buckets) ReportAssertion("Structures\\HashMap", 420, "Hash table is not created when accessed.");
    Entry* e = Find(key);
    if (!e) e = GetOrCreate(key);
    return e ? &e->Value() : nullptr;
  }
  // Get and FindValue for a caller that keeps the answer in `ref` (hot paths look the same
  // few names up for every move).
  VALUE* GetCached(std::string_view key, HashRef<VALUE>& ref) {
    if (ref.map == this && ref.generation == generation && ref.value) [[likely]]
      return ref.value;
    return GetAndRemember(key, ref);
  }
  VALUE* FindCached(std::string_view key, HashRef<VALUE>& ref) {
    if (ref.map == this && ref.generation == generation) [[likely]]
      return ref.value;
    return FindAndRemember(key, ref);
  }
  const VALUE* FindCached(std::string_view key, HashRef<VALUE>& ref) const {
    return const_cast<HashMap*>(this)->FindCached(key, ref);
  }
  uint64_t Generation() const { return generation; }
  // Entries were added or removed behind the map's back (through a bucket list).
  void Touch() { generation = hashdetail::NextGeneration(); }
  void Remove(std::string_view key) {
    if (!buckets) return;
    generation = hashdetail::NextGeneration();
    Bucket& bucket = buckets[HashIndex(key)];
    for (auto* node = bucket.GetHead(); node; node = node->GetNext()) {
      if (Compare(key, node->Value().Key())) {
        bucket.RemoveAndDelete(node);
        return;  // a key occurs at most once
      }
    }
  }
  void RemoveAll() {
    generation = hashdetail::NextGeneration();
    if (!buckets) return;
    for (int32_t i = 0; i < Hash_Size; ++i) buckets[i].RemoveAll(true);
  }
  Bucket* GetList(int32_t index) {
    if (!EnsureTable()) return nullptr;
    if (index < 0 || index >= Hash_Size) {
      ReportAssertion("Structures\\HashMap", 445, "Requested list of hash table is out of bounds.");
      return nullptr;
    }
    return &buckets[index];
  }
  int Count() const {
    int n = 0;
    if (buckets)
      for (int32_t i = 0; i < Hash_Size; ++i) n += buckets[i].GetCount();
    return n;
  }

 protected:
  [[gnu::noinline]] VALUE* GetAndRemember(std::string_view key, HashRef<VALUE>& ref) {
    VALUE* v = Get(key);
    ref = {this, generation, v};
    return v;
  }
  [[gnu::noinline]] VALUE* FindAndRemember(std::string_view key, HashRef<VALUE>& ref) {
    VALUE* v = FindValue(key);
    ref = {this, generation, v};
    return v;
  }
  Entry* GetOrCreateHere(std::string_view key) {
    if (!EnsureTable()) return nullptr;
    int32_t index = HashIndex(key);
    if (Entry* e = FindInBucket(key, index)) return e;
    auto* node = buckets[index].AddNew();
    if (!node) return nullptr;
    generation = hashdetail::NextGeneration();
    node->Value().SetKey(key);
    return &node->Value();
  }
  bool EnsureTable() {
    if (!buckets) Create(Hash_Size);
    return buckets != nullptr;
  }

  const HashFunction* hashFunction = nullptr;
  int32_t Hash_Size = 0;
  Bucket* buckets = nullptr;
  uint64_t generation = hashdetail::NextGeneration();
};

template <class VALUE>
class StringHashMap : public HashMap<VALUE> {
 public:
  StringHashMap() { this->SetHashFunction(&DefaultStringHash); }
};

template <class MAP>
class HashMapIterator : public IteratorBase<MAP, typename MAP::Entry> {
  using Base = IteratorBase<MAP, typename MAP::Entry>;

 public:
  using Entry = typename MAP::Entry;
  using Value = typename MAP::ValueType;
  HashMapIterator() = default;
  explicit HashMapIterator(MAP* map) : Base(map) {}

  void Reset() override {
    bucketIndex = 0;
    listIterator.Attach(nullptr);
  }
  Entry* First() override {
    bucketIndex = 0;
    return FromBucket();
  }
  Entry* Next() override {
    if (!this->container) return nullptr;
    if (Entry* e = listIterator.Next()) return e;
    ++bucketIndex;
    return FromBucket();
  }
  Entry* Current() override { return listIterator.Current(); }
  void RemoveCurrent() override {
    listIterator.RemoveCurrent();
    if (this->container) this->container->Touch();
  }
  Value* FirstValue() {
    Entry* e = First();
    return e ? &e->Value() : nullptr;
  }
  Value* NextValue() {
    Entry* e = Next();
    return e ? &e->Value() : nullptr;
  }

 private:
  Entry* FromBucket() {
    if (!this->container) return nullptr;
    int32_t size = this->container->GetHashSize();
    while (bucketIndex < size) {
      auto* list = this->container->GetList(bucketIndex);
      if (!list) return nullptr;
      if (!list->IsEmpty()) {
        listIterator.Attach(list);
        return listIterator.First();
      }
      ++bucketIndex;
    }
    listIterator.Attach(nullptr);
    return nullptr;
  }

  int32_t bucketIndex = 0;
  ListIterator<typename MAP::Bucket> listIterator;
};
