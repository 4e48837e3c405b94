#pragma once
// The usual names of the types each viewer opens from outside its dialog, for the help and the
// manual page. The content decides what opens, so these are a guide. Needs only Qt's core.
#include "core/guide/usage_text.h"

#include <vector>

namespace shell {

[[nodiscard]] std::vector<core::FileTypeGroup> offeredFileTypes();

} // namespace shell
