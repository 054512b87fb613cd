#pragma once
// Search by example in a tool table: the condition text (the WHERE part handed to the tool
// database) of the parameters the user ticked, and a value's display text.
#include <string>
#include <vector>

#include "CommonProperty.h"
#include "NcToolDb.h"

namespace nctooldbui {

// The condition of one parameter: numbers match within a band (a length with a unit in
// either unit of the table), texts exactly or, with characters a query cannot hold, by
// prefix. Always true.
bool BuildParamCondition(nctooldb::INcToolDbObj& db, const common::CCommonProperty& param,
                         std::string& condition);
// The conditions of the parameters whose flag is non-zero, joined by " AND "; each is put in
// parentheses when more than one is joined. False only without a parameter array.
bool BuildSearchCondition(nctooldb::INcToolDbObj& db, const common::CPropertyArray* params,
                          const std::vector<int>& useFlags, std::string& condition);
// The value as display text. Always true.
bool GetPropValueText(nctooldb::INcToolDbObj& db, const common::CCommonProperty& prop,
                      std::string& text);

}  // namespace nctooldbui
