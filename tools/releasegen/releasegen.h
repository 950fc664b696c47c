// The seeded generator of the fictional scene's release history, 2001 to December 2009.
#pragma once

#include <cstdint>
#include <string>

namespace releasegen {

// The whole table as CSV text: a header line, then one release a line in date order.
// The same seed gives the same bytes on every platform (no library distributions are used).
std::string generateReleases(std::uint64_t seed);

} // namespace releasegen
