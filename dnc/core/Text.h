#pragma once
// Bounded reading of the sender's small text files and the number rules they use.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dnc {

namespace fs = std::filesystem;

constexpr size_t kMaxLineBytes = 4096;

// Reads at most `maxLines` lines of a file (CR LF or LF ends a line; a lone CR stays
// in the line); each line keeps at most 4,096 bytes and the rest of it is skipped.
// nullopt when the file cannot be opened. A last line without line end counts.
std::optional<std::vector<std::string>> ReadLines(const fs::path& path, size_t maxLines);

// Splits bytes into lines at CR LF, LF or a lone CR (the working files' form).
std::vector<std::string> SplitLines(std::string_view bytes);

// The leading number of a text: blanks anywhere are skipped, an optional sign, digits
// and one decimal point; reading stops at the first other character. 0 without a number.
double Val(std::string_view text);

// Val rounded half to even and limited to [lo, hi].
long long ValClamped(std::string_view text, long long lo, long long hi);

// Decimal text with one leading blank when not negative (" 3", "-2").
std::string Num(long long value);

// Joins lines, each ended by CR LF.
std::string JoinCrLf(const std::vector<std::string>& lines);

std::string ToUpper(std::string_view s);
std::string ToLower(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Writes through a temporary file in the same folder and a rename; false on failure, with
// the system's reason in `cause` when given.
bool WriteAtomic(const fs::path& path, std::string_view data, std::string* cause = nullptr);

// Reads a whole file of at most maxBytes; nullopt when it is no file, cannot be read or is
// larger, with the reason in `cause` when given.
std::optional<std::string> ReadAll(const fs::path& path, size_t maxBytes = size_t{1} << 30,
                                   std::string* cause = nullptr);

// The text a failed write shows: "Cannot write file", the file and the reason.
std::string CannotWrite(const fs::path& path, const std::string& cause);

}  // namespace dnc
