/*
 * Finds a file's route by taking its type from the MIME database and walking the content type
 * table, where an earlier row wins over a later one.
 */
#include "shell/content_router.h"

#include <QMimeDatabase>

namespace shell {

std::optional<core::ContentRoute> routeForType(const QMimeType &type)
{
    for (const core::ContentTypeRow &row : core::contentTypeRows())
        if (type.inherits(QLatin1String(row.mimeType.data(), qsizetype(row.mimeType.size()))))
            return row.route;
    return std::nullopt;
}

std::optional<core::ContentRoute> routeForFile(const QString &path)
{
    return routeForType(QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchDefault));
}

} // namespace shell
