#pragma once
// The base of the engines' test fixtures: a settings folder and a recording message sink
// for the test, the pieces of its job (built by the fixture from EngineJob.h), the texts
// and titles of the boxes shown, and every drawing closed after the test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineJob.h"
#include "MessageSink.h"
#include "ScopedConfigDir.h"

namespace testsupport {

class JobFixture : public ::testing::Test {
 protected:
  ~JobFixture() override {
    if (app_) CloseDrawings(*app_);
  }

  // The texts (and titles) of the boxes shown so far.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& b : sink_->Boxes()) out.push_back(b.request.text);
    return out;
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> out;
    for (const auto& b : sink_->Boxes()) out.push_back(b.request.title);
    return out;
  }

  settings::ScopedConfigDir config_;
  std::shared_ptr<ui::RecordingSink> sink_ = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scopedSink_{sink_};
  std::shared_ptr<host::Application> app_;
  std::shared_ptr<host::Drawing> d_;
  std::shared_ptr<jobstore::NcJobStore> store_;
  jobstore::CAMPartPtr part_;
  jobstore::CAMToolSetPtr toolSet_;
};

}  // namespace testsupport
