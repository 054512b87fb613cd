// What the rule refuses: an error of any kind taken and dropped, and one dropped without a
// word.
#include <stdexcept>

int Parse(const char* text);

int ReadOrZero(const char* text) {
  try {
    return Parse(text);
  } catch (...) {
    return 0;
  }
}

void Ignore(const char* text) {
  try {
    Parse(text);
  } catch (const std::invalid_argument&) {}
}

// Left on purpose, and saying why: no violation.
void Kept(const char* text) {
  try {
    Parse(text);
  } catch (const std::invalid_argument&) {
    // the text is only a hint; a hint that does not parse changes nothing
  }
}

// A broad catch with a reason and no answer: refused outside the listed places.
int Quietly(const char* text) {
  try {
    return Parse(text);
  } catch (const std::exception&) {
    // a reason is no answer
  }
  return 0;
}
