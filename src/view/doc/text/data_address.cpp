/*
 * Splits a data address at its first comma and decodes the rest, first from percent-encoding and
 * then, if the header names it, from Base64.
 */
#include "view/doc/text/data_address.h"

QByteArray dataAddressBytes(const QString &address)
{
    const qsizetype comma = address.indexOf(QLatin1Char(','));
    if (comma < 0)
        return {};
    const QString header = address.left(comma);
    QByteArray payload = QByteArray::fromPercentEncoding(address.mid(comma + 1).toUtf8());
    if (!header.contains(QLatin1String(";base64"), Qt::CaseInsensitive))
        return payload;
    // Percent-decoding has already happened, so whitespace written as %0A or %20 is dropped too.
    payload.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; });
    return QByteArray::fromBase64(payload);
}
