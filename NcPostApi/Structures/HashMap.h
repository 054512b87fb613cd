#pragma once
// String-keyed hash map of the G-code library: a fixed table of 97 bucket lists, keys
// compared without regard to ASCII letter case. The walking order (bucket by bucket,
// within a bucket in the order of adding) decides the order of saved files and listings,
// so the hash is fixed byte for byte on every platform and in every locale.
#include <cstdint>
#include <string>
#include <string_view>

#include "AllocList.h"
#include "Iterators.h"

// ASCII-only case-insensitive comparison, used for every name of the library.
bool EqualsNoCase(std::string_view a, std::string_view b);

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

constexpr int32_t kDefaultHashSize = 97;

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
    buckets = new Bucket[Hash_Size];
    while (auto* node = temp.RemoveHead()) buckets[HashIndex(node->Value().Key())].AddTail(node);
  }

  int32_t HashIndex(std::string_view key) const {
    if (!hashFunction) {
      ReportAssertion("Structures\\HashMap", 261, "Hash function is NULL when it's needed.");
      return 0;
    }
    return hashFunction->Hash(key, Hash_Size);
  }
  bool Compare(std::string_view searchKey, std::string_view storedKey) const {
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
  void Remove(std::string_view key) {
    if (!buckets) return;
    Bucket& bucket = buckets[HashIndex(key)];
    for (auto* node = bucket.GetHead(); node; node = node->GetNext()) {
      if (Compare(key, node->Value().Key())) {
        bucket.RemoveAndDelete(node);
        return;  // a key occurs at most once
      }
    }
  }
  void RemoveAll() {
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
  Entry* GetOrCreateHere(std::string_view key) {
    if (!EnsureTable()) return nullptr;
    int32_t index = HashIndex(key);
    if (Entry* e = FindInBucket(key, index)) return e;
    auto* node = buckets[index].AddNew();
    if (!node) return nullptr;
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
  void RemoveCurrent() override { listIterator.RemoveCurrent(); }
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
