// Tables are computed and written a block of rows at a time, so a table of any length holds
// only one block in memory and its first rows are written while the rest are computed.
#pragma once

namespace vantrel {

inline constexpr int kTableBlock = 1024;

}  // namespace vantrel
