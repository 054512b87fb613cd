/*
 * Reads and writes the text files that describe each machine, and turns them into values for the
 * configuration dialog or for a transfer. The device settings are 25 lines known only by their
 * position, so FormatDeviceConfig and the two readers must agree on the order. ReadDeviceConfig
 * keeps the texts as typed and stops at an unusable port, baud or stop-bit line, while
 * ReadTransferSettings goes on, expands the notation with parsit and falls back to defaults for a
 * short file. The machine list supplies the names from which the file names are built.
 */
#include "Device.h"

#include <sys/stat.h>

#include "Codes.h"
#include "Files.h"
#include "Text.h"

namespace dnc {

const char* const kBaudRates[12] = {"115200", "57600", "38400", "28800", "19200", "9600",
                                    "4800",   "2400",  "1200",  "600",   "300",   "110"};
const char* const kStopBits[3] = {"2", "1.5", "1"};

fs::path UserFolder() {
  fs::path dir = files::ConfigDir() / "dnc";
  std::error_code ec;
  // create_directories returns true only when it made the folder, so the mode of an existing one
  // is left alone. A failure is not reported here; the path is returned either way.
  if (fs::create_directories(dir, ec)) ::chmod(dir.c_str(), 0700);
  return dir;
}

fs::path DeviceSettingsFile(const fs::path& folder, const std::string& device) {
  // The name goes into the file name as it stands, so it should have passed ValidMachineName,
  // which refuses separators.
  return device == kDefaultDevice ? folder / "Editor COM port settings"
                                  : folder / ("Editor COM port settings for " + device);
}

fs::path SwitchboxFile(const fs::path& folder, const std::string& device) {
  return device == kDefaultDevice ? folder / "Switchbox codes"
                                  : folder / ("Switchbox codes for " + device);
}

fs::path DeviceListFile(const fs::path& folder) { return folder / "Editor IO device list"; }

bool ValidMachineName(const std::string& name) {
  // The limit counts bytes. With the longest prefix, 29 characters, a name of 200 gives 229, under
  // the usual 255 for a file name.
  if (name.empty() || name == "." || name == ".." || name.size() > 200) return false;
  // Reading the bytes as unsigned lets UTF-8 names through; as signed values, bytes from 128 up
  // would be below 32 and be refused.
  for (unsigned char c : name) {
    if (c < 32 || c == 127) return false;
    if (std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
  }
  return true;
}

std::vector<std::string> ReadDeviceList(const fs::path& folder) {
  std::vector<std::string> names;
  // A list longer than any dialog can show is cut; 10,000 machines is far beyond use.
  auto lines = ReadLines(DeviceListFile(folder), 10000);
  if (!lines) return names;
  // Names that cannot end a file name (an edited list) are left out.
  for (auto& l : *lines)
    if (ValidMachineName(l) && !EqualsNoCase(l, kDefaultDevice)) names.push_back(l);
  return names;
}

namespace {

const char* YesNo(bool b) { return b ? "YES" : "NO"; }

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Port number of line 1: "COMn", or the older form 4 - n.
long long PortOf(const std::string& line) {
  // "COM3" is port 3, while an older line "3" means 4 - 3 = port 1. The wide bounds keep the
  // result within an int, as ReadTransferSettings stores even an invalid port.
  if (StartsWith(line, "COM")) return ValClamped(std::string_view(line).substr(3), -1000000, 1000000);
  return 4 - ValClamped(line, -1000000, 1000000);
}

// Index in the baud list of line 2: "BAUD" and a code (at most three characters), or
// the older form n + 4.
long long BaudIndexOf(const std::string& line) {
  // "BAUD1" gives 1 + 2 = 3 and the older "-1" gives -1 + 4 = 3, both "28800" in kBaudRates.
  if (StartsWith(line, "BAUD")) return ValClamped(std::string_view(line).substr(4, 3), -100, 1000) + 2;
  return ValClamped(line, -100, 1000) + 4;
}

}  // namespace

std::string FormatDeviceConfig(DeviceConfig& c) {
  // The empty time-out is replaced in `c` itself, but the limit of 65 below goes only into the
  // file: "80" stays "80" in `c` and is written as "65".
  if (c.timeout.empty()) c.timeout = "3";
  std::string timeout = Val(c.timeout) > 65 ? "65" : c.timeout;
  if (c.receiveMode == 2) timeout = "*" + timeout;
  // The order is the file format: each entry is one line, and both readers find it by number. An
  // entry added or removed in the middle would shift the meaning of those after it.
  std::vector<std::string> l = {
      "COM" + std::to_string(c.port),
      "BAUD" + Num(c.baudCode),
      Num(c.stopIndex),
      Num(c.tapeCode),
      Num(c.handshake),
      c.eob == 4 ? "4" + c.customEob : Num(c.eob),
      c.leader,
      c.trailer,
      YesNo(c.ignoreBefore),
      YesNo(c.ignoreAfter),
      YesNo(c.manReadables),
      c.hsLoop,
      YesNo(c.autoRecognition),
      c.skipit,
      timeout,
      c.txMask,
      c.skipUpto,
      Num(c.separateFiles) + " ",
      c.characterDelay,
      YesNo(c.deleteBlankLines),
      YesNo(c.tvParity),
      c.blockDelay,
      c.rxMask,
      c.skipLines,
      c.eightBits ? "True" : "False",
  };
  return JoinCrLf(l);
}

void SetChoiceDefaults(DeviceConfig& c) {
  // Built in a fresh object so that `c` loses its old values, apart from skipUpto and
  // separateFiles, which are carried over. The port is reset too.
  DeviceConfig d;
  d.timeout = "3";
  d.receiveMode = 1;
  d.skipUpto = c.skipUpto;
  d.separateFiles = c.separateFiles;
  c = d;
}

bool ReadDeviceConfig(const fs::path& path, DeviceConfig& c) {
  auto lines = ReadLines(path, 25);
  if (!lines) return false;
  const auto& l = *lines;
  size_t n = l.size();
  // `at` does not check its index, so `has` must be asked first for the same line.
  auto has = [&](size_t line) { return line <= n; };
  auto at = [&](size_t line) -> const std::string& { return l[line - 1]; };

  if (!has(1)) return true;
  long long port = PortOf(at(1));
  // Leaving here keeps `c` as the caller filled it. The same holds further down: lines before the
  // stop are already taken, and later fields keep their earlier values.
  if (port < 1 || port > 128) return true;
  c.port = static_cast<int>(port);
  if (!has(2)) return true;
  long long baud = BaudIndexOf(at(2));
  if (baud < 0 || baud > 11) return true;
  // Stored as the code, not the list index: index 3 becomes code 1, which FormatDeviceConfig
  // writes back as "BAUD1".
  c.baudCode = static_cast<int>(baud - 2);
  if (!has(3)) return true;
  // The bounds reach one past the valid range on each side, so that a number out of range still
  // shows as -1 or 3 and is not pulled to a valid choice.
  long long stop = ValClamped(at(3), -1, 3);
  if (stop < 0 || stop > 2) return true;
  c.stopIndex = static_cast<int>(stop);
  if (!has(4)) return true;
  long long tape = ValClamped(at(4), -1, 4);
  // From here on an unusable number takes a substitute and the reading continues, unlike the port,
  // baud and stop bits.
  c.tapeCode = tape >= 0 && tape <= 3 ? static_cast<int>(tape) : 0;
  c.eightBits = c.tapeCode >= 2;
  if (!has(5)) return true;
  long long hs = ValClamped(at(5), -1, 4);
  c.handshake = hs >= 0 && hs <= 3 ? static_cast<int>(hs) : 1;
  if (!has(6)) return true;
  const std::string& eob = at(6);
  // Only the first character decides, because the custom text follows the 4 directly: "4<13>" is
  // code 4 with customEob "<13>".
  long long code = !eob.empty() && eob[0] == '4' ? 4 : ValClamped(eob, -1, 5);
  c.eob = code >= 0 && code <= 4 ? static_cast<int>(code) : 2;
  c.customEob = code == 4 ? eob.substr(1) : std::string();
  if (!has(7)) return true;
  c.leader = at(7);
  if (!has(8)) return true;
  c.trailer = at(8);
  if (!has(9)) return true;
  c.ignoreBefore = at(9) == "YES";
  if (!has(10)) return true;
  c.ignoreAfter = at(10) == "YES";
  if (!has(11)) return true;
  c.manReadables = at(11) == "YES";
  if (!has(12)) return true;
  c.hsLoop = at(12).empty() || Val(at(12)) == 0 ? "5" : at(12);
  if (!has(13)) return true;
  c.autoRecognition = at(13) == "YES";
  if (!has(14)) return true;
  c.skipit = at(14);
  if (!has(15)) return true;
  if (!at(15).empty() && at(15)[0] == '*') {
    c.receiveMode = 2;
    // At most two characters after the star count: "*30" gives "30", and a star alone gives an
    // empty text.
    c.timeout = at(15).substr(1, 2);
  } else {
    c.receiveMode = 1;
    c.timeout = at(15);
  }
  if (!has(16)) return true;
  c.txMask = at(16);
  if (!has(17)) return true;
  c.skipUpto = at(17);
  if (!has(18)) return true;
  c.separateFiles = Val(at(18)) != 0 ? 1 : 0;
  if (!has(19)) return true;
  c.characterDelay = at(19);
  if (!has(20)) return true;
  c.deleteBlankLines = at(20) == "YES";
  if (!has(21)) return true;
  c.tvParity = at(21) == "YES";
  if (!has(22)) return true;
  c.blockDelay = at(22);
  if (!has(23)) return true;
  c.rxMask = at(23);
  if (!has(24)) return true;
  c.skipLines = at(24);
  if (!has(25)) return true;
  if (ToUpper(at(25)) == "TRUE") c.eightBits = true;
  return true;
}

std::string TransferSettings::SettingsText() const {
  // The port adds parity only when eightBits is set with an ASCII parity code, giving for example
  // "9600,E,8,1". Otherwise it passes eight plain bits, and bit 7 is whatever the data holds.
  const char* bits = ",N,8,";
  if (eightBits && tapeCode == kAsciiEven) bits = ",E,8,";
  if (eightBits && tapeCode == kAsciiOdd) bits = ",O,8,";
  return baud + bits + stopBits;
}

TransferRead ReadTransferSettings(const fs::path& path) {
  TransferRead r;
  TransferSettings& s = r.settings;
  auto lines = ReadLines(path, 25);
  // A file that cannot be read counts as zero lines. The first loop then does not run, and `at`,
  // which needs `lines`, is never called.
  size_t n = lines ? lines->size() : 0;
  auto at = [&](size_t line) -> const std::string& { return (*lines)[line - 1]; };

  // Lines 1 to 8: the port and the texts of a send.
  size_t i = 1;
  // `i` runs on through the three loops. After each one, a value still within the loop's limit
  // means the file ended in that part.
  for (; i <= 8 && i <= n; ++i) {
    const std::string& line = at(i);
    switch (i) {
      case 1: {
        long long port = PortOf(line);
        s.portValid = port >= 1 && port <= 128;
        s.port = static_cast<int>(port);
        break;
      }
      case 2: {
        long long index = BaudIndexOf(line);
        s.baud = index >= 0 && index <= 11 ? kBaudRates[index] : "";
        break;
      }
      case 3: {
        long long stop = ValClamped(line, -1, 3);
        s.stopBits = stop >= 0 && stop <= 2 ? kStopBits[stop] : "";
        break;
      }
      case 4: {
        long long tape = ValClamped(line, -1, 4);
        s.tapeCode = tape >= 0 && tape <= 3 ? static_cast<int>(tape) : 0;
        s.TX_code = s.tapeCode;
        // This is the column of Decode_table: 0 strips the parity bit, 1 decodes EIA.
        s.RX_code = s.tapeCode < 3 ? 0 : 1;
        // The flow characters are compared with parity included. 17 has two one bits and gains bit
        // 7 under odd parity (145); 19 has three and gains it under even parity (147).
        s.Xon_char = s.tapeCode == kAsciiOdd ? static_cast<char>(145) : 17;
        s.Xoff_char = s.tapeCode == kAsciiEven || s.tapeCode == kEia ? static_cast<char>(147) : 19;
        break;
      }
      case 5: {
        long long hs = ValClamped(line, -1, 4);
        // Choice 3 turns on both kinds of handshake, and a number outside 1 to 3 turns on neither.
        s.RTShs = hs == 2 || hs == 3;
        s.Xonhs = hs == 1 || hs == 3;
        break;
      }
      case 6: {
        long long code = !line.empty() && line[0] == '4' ? 4 : ValClamped(line, -1, 5);
        // Reception ends a line at a single byte, the first one of the pair, and a custom text
        // counts as starting with LF. With its parity bit, LF is 138 in odd parity and CR is 141
        // in even parity.
        bool lfFirst = code == 0 || code == 2 || code == 4;
        switch (code) {
          case 0: s.eob = "\n"; break;
          case 1: s.eob = "\r"; break;
          case 2: s.eob = "\n\r"; break;
          case 3: s.eob = "\r\n"; break;
          case 4: s.eob = parsit(line.substr(1), s.tapeCode); break;
          default: s.eob.clear();
        }
        if (code >= 0 && code <= 4) {
          s.TX_eob = s.eob;
          if (lfFirst) s.RX_eob = s.tapeCode == kAsciiOdd ? 138 : 10;
          else s.RX_eob = s.tapeCode == kAsciiEven ? 141 : 13;
        }
        if (s.tapeCode == kEia) {
          s.eob = "\n";
          s.RX_eob = 128;
          s.TX_eob = std::string(1, static_cast<char>(128));
        }
        break;
      }
      case 7: s.leader = parsit(line, s.tapeCode); break;
      case 8: s.trailer = parsit(line, s.tapeCode); break;
    }
  }
  if (i <= 8) {
    // A machine whose port was never configured has no file yet: its first use takes the
    // defaults without alarm. A file that is there but cannot be read whole is told.
    std::error_code ec;
    // An error while looking, such as a folder that may not be searched, counts as a file that is
    // there, so it is reported too. A missing file sets no error.
    if (fs::exists(path, ec) || ec)
      r.readError = "Unable to read from file\n" + path.string() + "\nUsing default COM port configuration";
    TransferSettings d;
    s.port = d.port;
    s.portValid = true;
    s.baud = d.baud;
    s.stopBits = d.stopBits;
    s.tapeCode = d.tapeCode;
    s.eob = d.eob;
    s.leader = d.leader;
    s.trailer = d.trailer;
    s.Xonhs = s.RTShs = true;
    s.TX_Mask.clear();
    s.RX_Mask.clear();
    s.Character_delay = 0;
    return r;
  }
  // Lines 9 to 13: a short file keeps what was read and sends no title.
  for (; i <= 13 && i <= n; ++i) {
    const std::string& line = at(i);
    switch (i) {
      case 9: s.ignore_beforeE = line == "YES"; break;
      case 10: s.ignore_afterE = line == "YES"; break;
      case 11: s.title = line == "YES"; break;
      case 12: {
        long long loop = ValClamped(line, -1000000, 32767);
        // Zero, a negative number or an empty line becomes 5, which keeps the chunk size positive.
        s.HS_loop = line.empty() || loop <= 0 ? 5 : static_cast<int>(loop);
        break;
      }
      case 13: s.Use_auto_code_recognition = line == "YES"; break;
    }
  }
  // The later lines are not reached, so their fields keep the defaults of TransferSettings.
  if (i <= 13) {
    s.title = false;
    return r;
  }
  for (; i <= 25 && i <= n; ++i) {
    const std::string& line = at(i);
    switch (i) {
      case 14: s.skipit = line; break;
      case 15: {
        std::string_view t = line;
        s.RX_until_aborted = !t.empty() && t[0] == '*';
        if (s.RX_until_aborted) t = t.substr(1, 2);
        // "80" is held at 65, and zero or less becomes 3. After a star only two characters are
        // read, as in ReadDeviceConfig.
        long long seconds = ValClamped(t, -1, 65);
        s.timeoutSeconds = seconds <= 0 ? 3 : static_cast<int>(seconds);
        break;
      }
      // The masks use the same notation as the leader, so "CR" here is one character, and under
      // EIA it is "\n".
      case 16: s.TX_Mask = parsit(line, s.tapeCode); break;
      case 17: s.Skip_upto = parsit(line, s.tapeCode); break;
      case 18: s.Separate_files = Val(line) != 0 ? 1 : 0; break;
      case 19: s.Character_delay = static_cast<int>(ValClamped(line, 0, 65535)); break;
      case 20: s.Delete_blank_lines = line == "YES"; break;
      case 21: s.Send_TV_parity = line == "YES"; break;
      case 22: s.Block_delay = static_cast<int>(ValClamped(line, 0, 65535)); break;
      case 23: s.RX_Mask = parsit(line, s.tapeCode); break;
      case 24: s.skipLines = line; break;
      // Here the line decides both ways, whereas ReadDeviceConfig only lets it turn the setting
      // on.
      case 25: s.eightBits = ToUpper(line) == "TRUE"; break;
    }
  }
  if (i <= 25) {
    s.skipit.clear();
    s.TX_Mask.clear();
    s.Skip_upto.clear();
    s.RX_Mask.clear();
    s.skipLines.clear();
    s.timeoutSeconds = 3;
  }
  return r;
}

std::string ReadSwitchboxCodes(const fs::path& folder, const std::string& device) {
  auto lines = ReadLines(SwitchboxFile(folder, device), 1);
  return lines && !lines->empty() ? (*lines)[0] : std::string();
}

std::optional<std::pair<int, std::string>> FindMachine(const fs::path& folder,
                                                       const std::string& name) {
  auto list = ReadDeviceList(folder);
  for (size_t i = 0; i < list.size(); ++i)
    if (EqualsNoCase(list[i], name)) return std::make_pair(static_cast<int>(i + 1), list[i]);
  return std::nullopt;
}

bool AddMachineName(const fs::path& folder, const std::string& name) {
  // The default device has its own files without a suffix and is filtered out of the list, so it
  // cannot be added as a machine.
  if (!ValidMachineName(name) || EqualsNoCase(name, kDefaultDevice)) return false;
  std::string list = ReadAll(DeviceListFile(folder), 16 << 20).value_or("");
  // An edited list may lack its last line end; without this the new name would join the one before
  // it.
  if (!list.empty() && list.back() != '\n') list += "\r\n";
  // The list is written first, and if that fails no settings file is made for a machine that is
  // not listed.
  if (!WriteAtomic(DeviceListFile(folder), list + name + "\r\n")) return false;
  fs::path own = DeviceSettingsFile(folder, name);
  std::error_code ec;
  // Settings that already exist are kept. The result of the copy is not checked: without a file of
  // its own, the machine gets the built-in defaults from ReadTransferSettings.
  if (!fs::exists(own, ec)) {
    if (auto base = ReadAll(DeviceSettingsFile(folder, kDefaultDevice), 16 << 20))
      WriteAtomic(own, *base);
  }
  return true;
}

}  // namespace dnc
