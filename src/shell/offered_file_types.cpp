/*
 * Builds the groups from a fixed table of labels and kinds. For the offered content types of a
 * kind, it collects the suffixes that Qt's MIME database lists, without duplicates and in the
 * order found.
 */
#include "shell/offered_file_types.h"

#include "core/files/content_types.h"

#include <QMimeDatabase>
#include <algorithm>

namespace shell {

std::vector<core::FileTypeGroup> offeredFileTypes()
{
    struct Row {
        const char *label;
        core::DocumentKind kind;
    };
    // The order of the rows is the order of the groups returned.
    static constexpr Row rows[] = {{"PDF", core::DocumentKind::Pdf},   {"Pictures", core::DocumentKind::Image},
                                   {"Text", core::DocumentKind::Text}, {"Workbooks", core::DocumentKind::Excel},
                                   {"CSV", core::DocumentKind::Csv},   {"Audio", core::DocumentKind::Audio},
                                   {"Video", core::DocumentKind::Video}};
    const QMimeDatabase db;
    std::vector<core::FileTypeGroup> groups;
    for (const Row &row : rows) {
        core::FileTypeGroup group{row.label, {}};
        for (const core::ContentTypeRow &type : core::contentTypeRows()) {
            if (type.route.kind != row.kind || type.offer != core::DesktopOffer::Offered)
                continue;
            // The length is passed along because a string view need not end in a null character.
            const QString name = QString::fromLatin1(type.mimeType.data(), qsizetype(type.mimeType.size()));
            // A name the database does not know yields no suffixes, so such a type adds nothing.
            for (const QString &suffix : db.mimeTypeForName(name).suffixes()) {
                const std::string extension = "." + suffix.toStdString();
                // Types of one kind can share a suffix. A linear search drops the repeat and keeps
                // the order, which a set would not.
                if (std::find(group.extensions.begin(), group.extensions.end(), extension) == group.extensions.end())
                    group.extensions.push_back(extension);
            }
        }
        // This entry is a phrase for the reader, so the list cannot be used as a file filter.
        if (row.kind == core::DocumentKind::Text)
            group.extensions.emplace_back("and other plain text");
        groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace shell
