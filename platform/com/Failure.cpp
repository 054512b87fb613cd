/*
 * Converts failures between the value passed up through returns and the exception thrown at an
 * edge, keeping code, text and origin but not messageId.
 */
#include "Failure.h"

namespace com {

std::string Failure::Text() const {
  if (!text.empty()) return text;
  return "failed with " + HresultText(code);
}

Failure Failure::In(std::string_view context) const {
  Failure f = *this;
  // Text() fills in for an empty text: "op 3: " gives "op 3: failed with 0x80004005".
  f.text = std::string(context) + Text();
  return f;
}

Failure FailureOf(const std::exception& e, std::string_view where) {
  Failure f;
  if (const auto* com = dynamic_cast<const ComError*>(&e)) {
    f.code = com->Hr();
    f.text = com->Description();
    f.where = com->Source();
  } else {
    f.text = e.what();
  }
  if (f.where.empty()) f.where = std::string(where);
  return f;
}

ComError ToComError(const Failure& failure) {
  return ComError(failure.code, failure.Text(), failure.where);
}

void Raise(const Failure& failure) { throw ToComError(failure); }

}  // namespace com
