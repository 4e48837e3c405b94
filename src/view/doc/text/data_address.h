#pragma once
// The bytes that a data address ("data:[type][;base64],payload") carries, for pictures and
// texts embedded in Markdown and HTML.
#include <QByteArray>
#include <QString>

// Empty when the address has no payload. A Base64 payload may be broken by whitespace, as long
// embedded pictures often are; any other payload is percent-encoded.
[[nodiscard]] QByteArray dataAddressBytes(const QString &address);
