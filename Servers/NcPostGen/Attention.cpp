// Why an operation needs the user's attention as soon as the drawing is read: what its engine
// refuses, and what the program of the job's own control would refuse at its speed or feed.
#include <filesystem>
#include <mutex>

#include "GCGenerator.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "NcPostApi.h"
#include "OperationEngine.h"
#include "OperationKindTable.h"

namespace ncpostgen {

namespace {

// The code system of one file and a machine over it, kept while the file stays as it was:
// the tree asks for every operation each time it is refreshed.
class CheckingMachine {
 public:
  ~CheckingMachine() { Drop(); }

  // The machine for the code system file, loaded again when the file changed; null when it
  // cannot be loaded (writing the program then names that failure itself).
  CGMachine* For(const std::filesystem::path& file) {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(file, ec);
    if (ec) return nullptr;
    if (machine_ && file == file_ && written == written_) return machine_;
    Drop();
    // A damaged file's message boxes are the program's to show, when it is written.
    auto held = std::make_shared<ui::RecordingSink>();
    ui::ScopedSink holding(held);
    system_ = gcGCodeSystemExCreate(file.stem().string());
    if (!system_) return nullptr;
    machine_ = gcMachineCreate(system_);
    file_ = file;
    written_ = written;
    return machine_;
  }

 private:
  void Drop() {
    gcMachineDispose(machine_);
    gcGCodeSystemExDispose(system_);
    machine_ = nullptr;
  }

  std::filesystem::path file_;
  std::filesystem::file_time_type written_{};
  CGCodeSystem* system_ = nullptr;
  CGMachine* machine_ = nullptr;
};

}  // namespace

std::optional<std::string> StoredWordRefusal(const std::shared_ptr<jobstore::CAMBlockSet>& blockSet) {
  if (!blockSet) return std::nullopt;
  auto store = JobStoreRoot();
  if (!store) return std::nullopt;
  try {
    auto unit = store->GetGCodeUnit();
    if (!unit) return std::nullopt;  // no program is written without one
    const com::Variant units = unit->GetPropertyByName("CAM_GCodeUnitsSystem");
    std::string control = kDefaultControl;
    if (auto toolSet = store->GetToolSet()) {
      const com::Variant named = toolSet->GetPropertyByName("CAM_CNCControl");
      if (named.IsString() && !named.StringRef().empty()) control = named.StringRef();
    }
    // A control with no file here is written for the default one, as the generator does.
    std::filesystem::path file = gcCodeSystemPath(control);
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) file = gcCodeSystemPath(kDefaultControl);
    const com::Variant type = blockSet->GetPropertyByName("OperationType");
    // The tapping head's feed is its insertion feed, which its engine sets as it computes.
    const bool feedFromToolpath =
        type.IsString() &&
        type.StringRef() == camprops::OperationWord(camprops::OpKind::TappingHead);
    static std::mutex guard;
    // Never destroyed: at the program's exit a machine's destructor would hand its list to
    // the thread's spare list, which the main thread's exit has destroyed already.
    static CheckingMachine& checking = *new CheckingMachine;
    std::lock_guard lock(guard);
    CGMachine* machine = checking.For(file);
    return gcMachineStoredWordRefusal(machine, blockSet, units.IsEmpty() || units.ToI4() != 0 ? "mm" : "in",
                                      feedFromToolpath);
  } catch (const com::ComError& e) {
    // A G-code unit, code system or operation that cannot be read leaves the operation
    // unchecked: told with why, as writing its program would fail.
    return "the operation's program cannot be checked: " + com::FailureOf(e).Text();
  }
}

std::optional<std::string> OperationAttention(const std::shared_ptr<jobstore::CAMBlockSet>& blockSet) {
  if (auto attention = engines::OperationAttention(blockSet)) return attention;
  return StoredWordRefusal(blockSet);
}

}  // namespace ncpostgen
