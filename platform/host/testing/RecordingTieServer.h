#pragma once
// A smart-tie server for tests. Registered under any ProgID for the life of the object,
// it logs each call the host makes (Initialize, AddTie, UpdateTie, DeleteTie) with its
// IDs, answers as configured, and runs the test's action inside each call (rewrite a
// graphic, add a child, write an undo record).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Drawing.h"
#include "ObjectFactory.h"

namespace host::testing {

class RecordingTieServer {
 public:
  struct Call {
    std::string method;  // "Initialize", "AddTie", "UpdateTie" or "DeleteTie"
    int32_t subject = 0, subordinate = 0;
    int32_t type = 0;     // AddTie's type
    int32_t deleted = 0;  // DeleteTie: the ID of the graphic deleted
    friend bool operator==(const Call&, const Call&) = default;
  };
  // Runs inside each call; `drawing` is null for Initialize.
  using Action = std::function<void(const Call& call, const std::shared_ptr<Drawing>& drawing)>;

  explicit RecordingTieServer(std::string progId);
  ~RecordingTieServer();
  RecordingTieServer(const RecordingTieServer&) = delete;
  RecordingTieServer& operator=(const RecordingTieServer&) = delete;

  const std::string& ProgId() const { return progId_; }
  const std::vector<Call>& Calls() const;
  // How many calls of that method were logged.
  int Count(std::string_view method) const;
  void ClearCalls();
  // What AddTie, UpdateTie and DeleteTie answer (true by default).
  void SetAnswer(bool answer);
  void SetAction(Action action);

  struct State;

 private:
  std::string progId_;
  std::shared_ptr<State> state_;
  com::ObjectFactory::ScopedRegistration registration_;
};

}  // namespace host::testing
