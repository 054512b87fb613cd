#pragma once
// The offset command's fixture: a scripted host with a millimetre drawing in model space
// and an 800 x 600 view at 0.01 units per pixel (ViewSize 6.0); a 10 x 10 counter-clockwise
// square at the origin, a clockwise copy at (20, 0), an open polyline (40, 0)-(50, 0)-(50, 10)
// and a line bound by a coincidence to another. The palette is recorded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HostBuilders.h"
#include "InitOffset.h"
#include "OffsetTexts.h"
#include "CommandDrawing.h"
#include "ScriptedHost.h"

namespace offsetcmd::testing {

inline constexpr const char* kPath = "&CAM|&Contours|&Offset";

class OffsetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterNcContourOffsetCmd();
    host.RecordPaletteEvents();
    drawing = host::testing::NewMillimetreDrawing(host);
    Look({5, 2, 0});
    square = host::testing::AddRectangle(drawing->Graphics(), 0, 0, 10, 10);
    clockwise = host::testing::PolylineBuilder(drawing->Graphics())
                    .MoveTo(20, 0).LineTo(20, 10).LineTo(30, 10).LineTo(30, 0).LineTo(20, 0).Close().Graphic();
    open = host::testing::PolylineBuilder(drawing->Graphics()).MoveTo(40, 0).LineTo(50, 0).LineTo(50, 10).Graphic();
    bound = host::testing::AddLine(drawing->Graphics(), {60, 0}, {70, 0});
    other = host::testing::AddLine(drawing->Graphics(), {70, 0}, {70, 5});
    host::testing::Coincide(*drawing, bound, 1, other, 0);
    host.Register(kProgId);
    host.ClearLog();
  }

  // Puts the view's centre at `centre`, the scale and size unchanged.
  void Look(const host::Point3& centre) { host.SetView(800, 600, 0.01, centre); }

  InitOffset& Command() { return dynamic_cast<InitOffset&>(*host.App().Tools().Find(kPath)->Command()); }
  int32_t ToolId() { return host.App().Tools().FindToolID(kPath); }
  std::string Snapshot() { return host::testing::Snapshot(*drawing); }

  // Answers the next form with OK and these values.
  void AnswerForm(const std::string& value, const char* corner = kRoundedOption) {
    host.Messages().QueueFormAnswer(ui::IDOK, {{kValueBox, value}, {kCornerGroup, corner}});
  }
  // Picks at `on` (the form answered with `value`) and clicks the side at `side`.
  void Offset(const host::Point3& on, const host::Point3& side) {
    host.Click(on);
    host.Click(side);
  }

  // The live "CAMOffset" graphics of the drawing.
  std::vector<host::GraphicPtr> Offsets() const {
    std::vector<host::GraphicPtr> out;
    for (const auto& g : drawing->Graphics().Live())
      if (g->Name() == kOffsetName) out.push_back(g);
    return out;
  }
  int Beeps() { return static_cast<int>(host.Messages().Beeps().size()); }

  host::testing::ScriptedHost host;
  std::shared_ptr<host::Drawing> drawing;
  host::GraphicPtr square, clockwise, open, bound, other;
};

}  // namespace offsetcmd::testing
