#pragma once
// Reading a file that a document names only when it is a regular file. The type is looked at
// before the file is opened: opening a named pipe waits for a writer that may never come, and
// opening a device can act on it, so neither is ever opened, nor is a folder. Any thread.
#include <QByteArray>
#include <QString>

#include <optional>

// The file's bytes; nothing when it is not a regular file, is larger than `maxBytes` or cannot be read.
[[nodiscard]] std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes);
