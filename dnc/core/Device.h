#pragma once
// The per-machine settings files: the 25-line device settings, the machine list and the
// switchbox codes, and what a transfer takes from them.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dnc {

namespace fs = std::filesystem;

inline constexpr const char* kDefaultDevice = "(default)";

// The sender's per-user folder (<config>/dnc), created with mode 0700.
fs::path UserFolder();

fs::path DeviceSettingsFile(const fs::path& folder, const std::string& device);
fs::path SwitchboxFile(const fs::path& folder, const std::string& device);
fs::path DeviceListFile(const fs::path& folder);

// A machine name can end a file name: not empty, no "/" or "\", no control character,
// none of the characters Windows refuses in names (kept so files stay portable), not
// "." or "..".
bool ValidMachineName(const std::string& name);

// Non-empty lines of the machine list (missing file: none).
std::vector<std::string> ReadDeviceList(const fs::path& folder);

// The baud list; the index in it is the baud code + 2.
extern const char* const kBaudRates[12];
extern const char* const kStopBits[3];

// The values of the configuration dialog and its options window, as stored in the
// 25 lines of a device settings file.
struct DeviceConfig {
  int port = 1;            // line 1, 1..128
  int baudCode = 1;        // line 2, -2..9 (28800)
  int stopIndex = 2;       // line 3: 0 = "2", 1 = "1.5", 2 = "1"
  int tapeCode = 0;        // line 4
  int handshake = 1;       // line 5: 0 none, 1 Xon/Xoff, 2 RTS/CTS, 3 both
  int eob = 3;             // line 6: 0 LF, 1 CR, 2 LF/CR, 3 CR/LF, 4 custom
  std::string customEob;   // line 6 after the "4"
  std::string leader = "%LFCR";
  std::string trailer = "%";
  bool ignoreBefore = true, ignoreAfter = true, manReadables = false;
  std::string hsLoop = "5";            // line 12 as typed
  bool autoRecognition = true;         // line 13
  std::string skipit;                  // line 14
  std::string timeout;                 // line 15 box text
  int receiveMode = 0;                 // 0: neither box checked, 1: until time-out, 2: until aborted
  std::string txMask, skipUpto;        // lines 16, 17
  int separateFiles = 0;               // line 18
  std::string characterDelay = "0";    // line 19
  bool deleteBlankLines = false, tvParity = false;  // lines 20, 21
  std::string blockDelay = "0";        // line 22
  std::string rxMask, skipLines;       // lines 23, 24
  bool eightBits = false;              // line 25
};

// The 25 lines as `saveit` writes them (applies the time-out saving rules to `c`).
std::string FormatDeviceConfig(DeviceConfig& c);

// Reads a device settings file over `c` as the configuration dialog does: every line
// read replaces its value; a line that cannot be used ends the reading. False when the
// file cannot be opened.
bool ReadDeviceConfig(const fs::path& path, DeviceConfig& c);

// The built-in defaults the dialog sets when a machine is chosen.
void SetChoiceDefaults(DeviceConfig& c);

// What a transfer takes from the device settings file.
struct TransferSettings {
  int port = 1;
  bool portValid = true;
  std::string baud = "9600";
  std::string stopBits = "1";
  int tapeCode = 0;
  int TX_code = 0, RX_code = 0;
  char Xon_char = 17, Xoff_char = static_cast<char>(147);
  bool RTShs = true, Xonhs = true;
  std::string eob = "\r\n";  // sent after each line
  std::string TX_eob;
  int RX_eob = 10;
  std::string leader = "%\r\n", trailer = "%";
  bool ignore_beforeE = false, ignore_afterE = false, title = false;
  int HS_loop = 5;
  bool Use_auto_code_recognition = true;
  std::string skipit;
  bool RX_until_aborted = false;
  int timeoutSeconds = 3;
  std::string TX_Mask, Skip_upto;
  int Separate_files = 0;
  int Character_delay = 0;
  bool Delete_blank_lines = false, Send_TV_parity = false;
  int Block_delay = 0;
  std::string RX_Mask, skipLines;
  bool eightBits = false;

  // "9600,N,8,1": the port's settings text.
  std::string SettingsText() const;
  // Bytes per handshake check: 1 with a character delay, else HS_loop.
  int ChunkSize() const { return Character_delay != 0 ? 1 : (HS_loop > 0 ? HS_loop : 5); }
};

struct TransferRead {
  TransferSettings settings;
  // Set when lines 1 to 8 could not be read: the "File read error" text.
  std::optional<std::string> readError;
};

TransferRead ReadTransferSettings(const fs::path& path);

// The first line of the machine's switchbox codes file (empty when missing).
std::string ReadSwitchboxCodes(const fs::path& folder, const std::string& device);

// Registers a machine named on the command line: appends it to the machine list (or
// creates the list) and copies the default settings file for it when it has none.
// False when the name cannot be a file name (nothing written).
bool AddMachineName(const fs::path& folder, const std::string& name);

// Finds `name` in the list, without regard to case: its position (1-based) and the
// name as stored.
std::optional<std::pair<int, std::string>> FindMachine(const fs::path& folder,
                                                       const std::string& name);

}  // namespace dnc
