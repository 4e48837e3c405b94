#pragma once
// Which viewer a file from outside the dialogs opens in, and as what, by its content type:
// the MIME database reads the file's first bytes and takes its name as a hint, so a picture
// named .tif or a README without an extension opens like the types the dialogs list.
#include "core/files/content_types.h"

#include <QString>
#include <optional>

class QMimeType;

namespace shell {

// The first row of core::contentTypeRows() that `type` is or inherits from; none when no viewer shows it.
[[nodiscard]] std::optional<core::ContentRoute> routeForType(const QMimeType &type);

// Reads up to the MIME database's window of the file: call it off the interface thread.
[[nodiscard]] std::optional<core::ContentRoute> routeForFile(const QString &path);

} // namespace shell
