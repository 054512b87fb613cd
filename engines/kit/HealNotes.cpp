/*
 * Runs the contour reader over an operation's contour graphics again and puts what it mended into
 * words. HealLines gathers the lines, HealReport joins them behind the operation's number, type
 * and ID, and ShowHeals puts the result on the status line, turning an exception from the reading
 * into a message.
 */
#include "HealNotes.h"

#include "ComError.h"
#include "ContourHealing.h"
#include "Failure.h"
#include "InitializeContour.h"
#include "MessageSink.h"

namespace enginekit {

namespace {

// Control characters of a graphic's text would break the line in two.
std::string OneLine(std::string s) {
  // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
  // blanked as control characters.
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return s;
}

}  // namespace

std::vector<std::string> HealLines(jobstore::CAMBlockSet& blockSet) {
  std::vector<std::string> lines;
  auto contours = blockSet.ContourGraphics();
  if (!contours) return lines;
  geometry::InitializeContour reader;
  for (int32_t i = 0; i < contours->Count(); ++i) {
    auto g = contours->Item(i);
    if (!g || (g->TypeName() != "WFW50Polyline" && g->TypeName() != "GRAPHIC")) continue;
    geometry::Contour c;
    try {
      reader.RunInitialize(*g, c, 0, 0);
    } catch (const com::ComError& e) {
      // An unreadable contour gets a line of its own and the loop goes on; exceptions other than
      // ComError end the listing and reach the caller.
      lines.push_back("contour " + std::to_string(g->ID()) + ": cannot be read: " +
                      OneLine(com::FailureOf(e).Text()));
      continue;
    }
    if (const std::string healed = geometry::DescribeHeals(c.Heals); !healed.empty())
      lines.push_back("contour " + std::to_string(g->ID()) + ": " + OneLine(healed));
  }
  return lines;
}

std::string HealReport(jobstore::CAMBlockSet& blockSet) {
  const std::vector<std::string> lines = HealLines(blockSet);
  if (lines.empty()) return {};
  std::string type;
  const com::Variant value = blockSet.GetPropertyByName("OperationType");
  if (value.IsString()) type = OneLine(value.StringRef());
  // Index counts from 0, so index 1 reads as "operation 2". A type that is not stored as a string
  // leaves the brackets with the ID alone after the comma.
  std::string report = "operation " + std::to_string(blockSet.Index() + 1) + " (" + type +
                       ", ID " + std::to_string(blockSet.ID()) + "): ";
  for (size_t i = 0; i < lines.size(); ++i) report += (i > 0 ? "; " : "") + lines[i];
  return report;
}

void ShowHeals(jobstore::CAMBlockSet& blockSet) {
  std::string report;
  try {
    report = HealReport(blockSet);
  } catch (const std::exception& e) {
    // The operation stands as computed; only the report of what was mended is missing,
    // and the user is told so instead.
    report = "What was healed in the operation's contours cannot be read: " + com::CauseText(e);
  }
  if (!report.empty()) ui::ShowStatus(report, "Contours healed");
}

}  // namespace enginekit
