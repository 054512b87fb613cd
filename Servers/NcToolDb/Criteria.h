#pragma once
// The small subset of Jet criteria and orders that the callers of the tool database write,
// translated to SQLite with every literal bound as a parameter:
//   [col], col and TABLE.ID (checked against the view's columns); = <> < <= > >=;
//   AND, OR, NOT; parentheses; IS [NOT] NULL; [NOT] LIKE with * and ? (every other
//   character literal); numbers, '...' and "..." with doubled quotes; TRUE and FALSE.
// Anything else is refused with an error that quotes the text. Columns come out as quoted
// identifiers of the view, so no outside text changes what a statement does.
#include <string>
#include <string_view>
#include <vector>

#include "Sqlite.h"

namespace nctooldb {

// The columns a criterion may name: the view's column names, matched without case.
struct ColumnSet {
  std::vector<std::string> names;
  // The view column a written name stands for, or empty.
  std::string Find(std::string_view written) const;
};

struct SqlFragment {
  std::string text;
  std::vector<SqlValue> params;
};

// A criterion as an SQLite expression; an empty or blank criterion gives an empty text.
SqlFragment TranslateCriteria(std::string_view criteria, const ColumnSet& columns);

struct OrderKey {
  std::string column;  // the view column
  bool descending = false;
};
// "col [ASC|DESC], ..." with checked columns.
std::vector<OrderKey> ParseOrder(std::string_view order, const ColumnSet& columns);

}  // namespace nctooldb
