#pragma once
// A millimetre drawing with the store and the hole engines registered, a recording message
// sink, a selected part whose blank is the box (0, 0, -30)-(100, 50, 0), and a tool set.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Application.h"
#include "JobFixture.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"

namespace holetest {

class HoleTest : public testsupport::JobFixture {
 protected:
  HoleTest();

  // A tool at that position of the job's tool set.
  jobstore::CAMToolPtr AddTool(int32_t position, const char* subType, double diameter,
                               const char* measure = "mm", double angle = 118);
  host::GraphicPtr Point(double x, double y);
  std::shared_ptr<host::GraphicSet> SetOf(const std::vector<host::GraphicPtr>& graphics);
  std::shared_ptr<host::GraphicSet> Points(const std::vector<std::pair<double, double>>& xy);
  // The part's blank, its volume (-1 without one) and the named children of a graphic.
  host::GraphicPtr Blank() const;
  double BlankVolume() const;
  static int Children(const host::GraphicPtr& g, const std::string& name);
};

// A check box's text: the message, a blank line and "Please, check parameters.".
std::string CheckText(const std::string& message);

}  // namespace holetest
