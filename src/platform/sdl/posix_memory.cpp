// The program's compiled-in bytes it has no more use for, given back on Linux.
#include "platform/platform.h"
#include "platform/read_only_pages.h"

namespace platform {

void forgetCompiledInBytes(const void* bytes, size_t size) { releaseReadOnlyPages(bytes, size); }

} // namespace platform
