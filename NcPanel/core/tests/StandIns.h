#pragma once
// Stand-ins shared by the palette core's tests.
#include <string>
#include <vector>

#include "NcJobStore.h"
#include "Object.h"
#include "ObjectFactory.h"

namespace ncpanel::testing {

// A G-code generator that answers a given list of work offsets.
class OffsetsGenerator : public com::Object {
 public:
  static inline com::Variant answer;
  static inline int asked = 0;  // how often the offsets were asked for
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override {
    if (name == "GetGSystemWorkCoordOffsets") {
      ++asked;
      args.at(0) = answer;
      return {};
    }
    return com::Object::Invoke(name, kind, args);
  }
};

// The six FANUC offsets "G54:#CoordinateOffset1" ... "G59:#CoordinateOffset6".
inline com::Variant FanucOffsets() {
  std::vector<com::Variant> offsets;
  for (int i = 1; i <= 6; ++i)
    offsets.emplace_back("G5" + std::to_string(3 + i) + ":#CoordinateOffset" + std::to_string(i));
  return com::Variant(offsets);
}

// Registers the generator stand-in answering the FANUC offsets for its lifetime.
class ScopedFanucGenerator {
 public:
  ScopedFanucGenerator() {
    auto& factory = com::ObjectFactory::Instance();
    factory.Unregister(jobstore::kGCGeneratorProgId);
    factory.Register<OffsetsGenerator>(jobstore::kGCGeneratorProgId, jobstore::kGCGeneratorClsid);
    OffsetsGenerator::answer = FanucOffsets();
  }
  ~ScopedFanucGenerator() {
    com::ObjectFactory::Instance().Unregister(jobstore::kGCGeneratorProgId);
  }
  ScopedFanucGenerator(const ScopedFanucGenerator&) = delete;
  ScopedFanucGenerator& operator=(const ScopedFanucGenerator&) = delete;
};

}  // namespace ncpanel::testing
