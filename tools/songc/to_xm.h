// Turns a compiled Song into the XM writer's Module.
#pragma once

#include "song.h"
#include "xm_writer.h"

namespace songc {

xm::Module toModule(const Song& song);

// Source text to XM file bytes; throws toolio::DiagnosticError on a fault of the source.
std::vector<uint8_t> compileToXm(const std::string& source);

} // namespace songc
