/*
 * Works out what a text send transmits before any of it goes out. MakeWorkingCopy brings the
 * file's line ends into one form, and PlanTextSend takes such a copy, applies the skip rules,
 * padding and mask line by line, and encodes the result. One character that the tape code cannot
 * carry turns the whole plan into a refusal naming the place.
 */
#include "SendPlan.h"

#include <bit>
#include <cstdio>

#include "Codes.h"
#include "Text.h"

namespace dnc {

std::string MakeWorkingCopy(std::string_view file) {
  if (file.substr(0, 4096).find('\r') != std::string_view::npos) return std::string(file);
  // Equal parity in all bytes is taken as a sign that bit 8 is a parity bit. With even parity 'C'
  // (0x43, three bits set) is stored as 0xC3, and clearing bit 8 restores it. Mixed parity leaves
  // the bytes alone.
  bool sameParity = true;
  if (!file.empty()) {
    int first = std::popcount(static_cast<unsigned char>(file[0])) % 2;
    for (unsigned char b : file)
      if (std::popcount(b) % 2 != first) {
        sameParity = false;
        break;
      }
  }
  std::string out;
  out.reserve(file.size() + file.size() / 16);
  for (unsigned char b : file) {
    // This has to come before the LF and CR tests: with odd parity an LF arrives as 0x8A and would
    // not be recognised.
    if (sameParity) b &= 0x7F;
    if (b == 10) out += "\r\n";
    else if (b != 13) out += static_cast<char>(b);
  }
  return out;
}

Title MakeTitle(std::string_view filename, int tapeCode) {
  Title t;
  t.title = "\x12" + std::string(150, '\0');
  for (char c : ToUpper(filename)) {
    t.title += Glyph(static_cast<unsigned char>(c));
    t.title += std::string(2, '\0');
  }
  // These two codes get blanks next to the leader and trailer where the others get zero bytes; the
  // suffix is later encoded in the job's own code.
  if (tapeCode == kAsciiOdd || tapeCode == kEia) {
    t.title += std::string(60, ' ');
    t.trailerSuffix = std::string(60, ' ');
    t.tail = std::string(180, '\0') + "\x14";
  } else {
    t.title += std::string(60, '\0');
    t.tail = std::string(200, '\0') + "\x14";
  }
  return t;
}

namespace {

// How a character is named in a message: printable ASCII as itself, a UTF-8 sequence
// as the character it spells, anything else by its code.
std::string Describe(std::string_view text, size_t at) {
  unsigned char c = static_cast<unsigned char>(text[at]);
  if (c >= 32 && c < 127) return "\"" + std::string(1, static_cast<char>(c)) + "\"";
  size_t len = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
  // The upper limit is needed because bytes from 0xF8 also get length 3 above, though they start
  // no UTF-8 character. A sequence cut off by the end of the text is named by its code.
  if (c >= 0xC2 && c < 0xF8 && at + len <= text.size()) {
    bool ok = true;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) ok = false;
    if (ok) return "\"" + std::string(text.substr(at, len)) + "\"";
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "code %d", c);
  return buf;
}

std::string Refusal(const std::string& where, std::string_view text, size_t at, int code) {
  return where + " holds the character " + Describe(text, at) + ", which the tape code " +
         TapeCodeName(code) + " cannot carry.\nNothing has been sent.";
}

bool Contains(std::string_view s, std::string_view part) {
  // An empty text is found in every string, so without the first test an empty skipLines would
  // skip every line.
  return !part.empty() && s.find(part) != std::string_view::npos;
}

}  // namespace

std::variant<SendPlan, SendRefusal> PlanTextSend(std::string_view working,
                                                 const TransferSettings& s,
                                                 std::string_view filename, bool pauseLines) {
  SendPlan plan;
  plan.total = working.size();
  const int code = s.tapeCode;
  std::string trailer = s.trailer;
  if (s.title) {
    Title t = MakeTitle(filename, code);
    plan.title = EncodeText(t.title, kAsciiNone);
    plan.tail = EncodeText(t.tail, kAsciiNone);
    trailer += t.trailerSuffix;
  }
  struct Fixed {
    const char* what;
    const std::string& text;
  };
  // The trailer is checked with the title's suffix already added, because both are encoded
  // together.
  for (const Fixed& f : {Fixed{"The leader", s.leader}, Fixed{"The trailer", trailer},
                         Fixed{"The end of block", s.eob}}) {
    size_t bad = FirstUnencodable(f.text, code);
    if (bad != std::string::npos) return SendRefusal{Refusal(f.what, f.text, bad, code)};
  }
  plan.leader = EncodeText(s.leader, code);
  plan.trailer = EncodeText(trailer, code);

  size_t offset = 0, lineNo = 0;
  while (offset < working.size()) {
    size_t end = offset;
    while (end < working.size() && working[end] != '\r' && working[end] != '\n') ++end;
    std::string line(working.substr(offset, end - offset));
    size_t next = end;
    if (next < working.size()) next += (working[next] == '\r' && next + 1 < working.size() && working[next + 1] == '\n') ? 2 : 1;
    ++lineNo;
    PlannedLine pl;
    pl.counted = line.size() + 2;
    pl.textStart = offset;
    pl.textLength = end - offset;
    offset = next;

    bool send = true;
    // With skipit ";" the line "G1 X5;ROUGH" is cut to "G1 X5", and a line starting with it is
    // dropped. A cut line is neither tested for blankness nor padded.
    size_t cut = s.skipit.empty() ? std::string::npos : line.find(s.skipit);
    if (cut != std::string::npos) {
      if (cut == 0) send = false;
      else line.resize(cut);
    } else if (s.Delete_blank_lines && (line.empty() || line == " ")) {
      send = false;
    } else if (s.Send_TV_parity && (line.size() + s.eob.size()) % 2 == 1) {
      // Seven characters and a two-character end of block make 9, so one blank brings the total to
      // an even 10.
      line += ' ';
    }
    if (send && Contains(line, s.skipLines)) send = false;
    if (send && pauseLines && !line.empty() && line[0] == '!') {
      pl.pause = true;
      send = false;
    }
    if (send) {
      std::string text = line + s.eob;
      if (!s.TX_Mask.empty()) {
        std::string kept;
        for (char c : text)
          if (s.TX_Mask.find(c) == std::string::npos) kept += c;
        text.swap(kept);
      }
      // Checked after the mask, so a character that is masked out, or stands in a skipped line,
      // does not refuse the send.
      size_t bad = FirstUnencodable(text, code);
      if (bad != std::string::npos)
        return SendRefusal{Refusal("Line " + std::to_string(lineNo), text, bad, code)};
      pl.bytes = EncodeText(text, code);
      pl.send = true;
    }
    // Skipped and pause lines are added too, which keeps one entry per line of the working copy
    // for progress and marking.
    plan.lines.push_back(std::move(pl));
  }
  return plan;
}

}  // namespace dnc
