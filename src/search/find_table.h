// The find table (--find, NAME.find.csv) and the samples table (NAME.samples.csv): a header
// row, then the rows of each set's answer or the samples its search solved, comma-separated,
// every real in its shortest round-trip form. Their columns: find_table_columns and
// samples_table_columns (model/description.h).
#pragma once

#include <string>

#include "search/search.h"

namespace vantrel {

/// The header row for the question's ratio and result, with its line feed.
std::string find_table_header(const SearchQuestion& question);

/// The rows of the answer for set `set`, whose first number stands on input line `line`.
std::string find_table_rows(long long set, long long line, const SearchQuestion& question,
                            const SearchAnswer& answer);

/// The header row of the samples table, with its line feed.
std::string samples_table_header(const SearchQuestion& question);

/// The samples of the answer for set `set`, every pass's, in order.
std::string samples_table_rows(long long set, long long line, const SearchAnswer& answer);

}  // namespace vantrel
