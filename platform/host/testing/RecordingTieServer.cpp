#include "RecordingTieServer.h"

#include <algorithm>

#include "HostInterfaces.h"

namespace host::testing {

struct RecordingTieServer::State {
  std::vector<Call> calls;
  bool answer = true;
  Action action;
};

namespace {

// The server object the host creates: it shares the log with the test's handle, so that
// a drawing that keeps it after the test's handle is gone still works.
class Server : public com::Object, public IWrenfieldSmartTieServer {
 public:
  explicit Server(std::shared_ptr<RecordingTieServer::State> state) : state_(std::move(state)) {}
  bool Initialize(const std::shared_ptr<TieMethod>&) override {
    Log({"Initialize"}, nullptr);
    return true;
  }
  bool AddTie(const std::shared_ptr<Drawing>& d, int32_t s, int32_t o, int32_t type) override {
    return Log({"AddTie", s, o, type}, d);
  }
  bool UpdateTie(const std::shared_ptr<Drawing>& d, int32_t s, int32_t o) override {
    return Log({"UpdateTie", s, o}, d);
  }
  bool DeleteTie(const std::shared_ptr<Drawing>& d, int32_t s, int32_t o, const GraphicPtr& g) override {
    return Log({"DeleteTie", s, o, 0, g ? g->ID() : 0}, d);
  }

 private:
  bool Log(const RecordingTieServer::Call& call, const std::shared_ptr<Drawing>& d) {
    state_->calls.push_back(call);
    if (state_->action) state_->action(call, d);
    return state_->answer;
  }
  std::shared_ptr<RecordingTieServer::State> state_;
};

}  // namespace

RecordingTieServer::RecordingTieServer(std::string progId)
    : progId_(std::move(progId)),
      state_(std::make_shared<State>()),
      registration_(progId_, "", [state = state_] { return std::make_shared<Server>(state); }) {}

RecordingTieServer::~RecordingTieServer() = default;

const std::vector<RecordingTieServer::Call>& RecordingTieServer::Calls() const { return state_->calls; }

int RecordingTieServer::Count(std::string_view method) const {
  return static_cast<int>(std::count_if(state_->calls.begin(), state_->calls.end(),
                                        [&](const Call& c) { return c.method == method; }));
}

void RecordingTieServer::ClearCalls() { state_->calls.clear(); }
void RecordingTieServer::SetAnswer(bool answer) { state_->answer = answer; }
void RecordingTieServer::SetAction(Action action) { state_->action = std::move(action); }

}  // namespace host::testing
