// The Linux build's modules keep their resources in the ELF section ".kavex_rsrc", written by
// kavex_add_resources (cmake/KavexResources.cmake) as records aligned to 8 bytes: "KXRS", name
// length (u32), data length (u64), the name, the data, zero bytes up to the next multiple of 8.
// Numbers are little endian; a string-table entry is the record named "#<id>".
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/windows/system/RawResources.h"

namespace kavex::platform::windows {

// The named resource from a whole ELF file's bytes in memory. Never throws for what they hold.
RawResource ReadRawResource(std::span<const std::byte> fileImage, std::string_view name);

}  // namespace kavex::platform::windows
