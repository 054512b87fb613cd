// Property look-up by name: the code system's case-insensitive map against a standard
// hash map keyed by names upper-cased in advance. Both hold the properties of
// "base.gcb" and FANUC.gcs; the look-up names are in mixed case.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "CodeSystem.h"
#include "NcPostApi.h"
#include "Text.h"

namespace {

struct Fixture {
  CGPropertyMap map;
  std::unordered_map<std::string, CGProperty*> standard;
  std::vector<std::string> mixed;  // names as callers write them, in varied case
  std::vector<std::string> upper;  // the same names upper-cased, for the standard map

  Fixture() {
    CGCodeSystem* cs = gcGCodeSystemExCreate("FANUC");
    if (!cs) return;
    static_cast<CGCodeSystemEx*>(cs)->CopySystemProperties(map);
    gcGCodeSystemExDispose(cs);
    CGPropertyMapIterator it(&map);
    bool flip = false;
    for (CGProperty* p = it.FirstValue(); p; p = it.NextValue()) {
      std::string name = p->Name;
      if ((flip = !flip))
        for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c >= 'A' && c <= 'Z' ? c + 32 : c);
      mixed.push_back(name);
      upper.push_back(gcode::ToUpperAscii(p->Name));
      standard[upper.back()] = p;
    }
  }
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

void BM_PropertyMapGet(benchmark::State& state) {
  Fixture& f = Data();
  for (auto _ : state)
    for (const auto& name : f.mixed) benchmark::DoNotOptimize(f.map.Get(name));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.mixed.size()));
}

void BM_UnorderedMapOfUpperCasedNames(benchmark::State& state) {
  Fixture& f = Data();
  for (auto _ : state)
    for (const auto& name : f.upper) benchmark::DoNotOptimize(f.standard.find(name));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.upper.size()));
}

BENCHMARK(BM_PropertyMapGet);
BENCHMARK(BM_UnorderedMapOfUpperCasedNames);

}  // namespace
