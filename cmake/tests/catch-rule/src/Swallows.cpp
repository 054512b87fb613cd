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

// A broad catch that answers a value in place of the failure: the caller cannot tell a
// failed parse from a text that says "false", or a count of nothing from a failed one.
bool Flag(const char* text) {
  try {
    return Parse(text) != 0;
  } catch (const std::exception& e) {
    // the caller reads false
    return false;
  }
}

int Count(const char* text, int& count) {
  try {
    count = Parse(text);
  } catch (const std::exception&) {
    count = 0;
    return {};
  }
  return 1;
}

// Narrowed to the failure the fallback answers, answered with its cause, or rethrown: no
// violation.
int Narrowed(const char* text) {
  try {
    return Parse(text);
  } catch (const std::invalid_argument&) {
    return 0;
  }
}

int Counted(const char* text, const char*& cause) {
  try {
    return Parse(text);
  } catch (const std::exception& e) {
    cause = e.what();
    return 0;
  }
}

int Rethrown(const char* text, int& count) {
  try {
    return Parse(text);
  } catch (const std::exception&) {
    count = 0;
    throw;
  }
}
