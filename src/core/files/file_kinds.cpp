/*
 * Maps document kinds to their keys and extensions, builds dialog filters from extension lists,
 * and tests or shortens chosen paths. The extension arrays are the single source:
 * acceptedExtensions() hands out views of them, which callers can pass on to the filter builders
 * or to passesExtensionTest(). The functions keep no state between calls.
 */
#include "core/files/file_kinds.h"

#include <array>

namespace core {
namespace {

// Entries must be lower-case and without a dot, because passesExtensionTest() lower-cases only the
// path's side and join() adds the "*." itself.
constexpr std::array<std::string_view, 5> kImageExtensions{"jpg", "jpeg", "png", "bmp", "tiff"};
constexpr std::array<std::string_view, 5> kVideoExtensions{"mp4", "avi", "mov", "mkv", "wmv"};
constexpr std::array<std::string_view, 1> kPdfExtensions{"pdf"};
constexpr std::array<std::string_view, 2> kExcelExtensions{"xlsx", "xls"};
constexpr std::array<std::string_view, 1> kCsvExtensions{"csv"};
constexpr std::array<std::string_view, 5> kTextExtensions{"txt", "md", "markdown", "html", "htm"};
constexpr std::array<std::string_view, 7> kAudioExtensions{"mp3", "wav", "m4a", "aac", "flac", "ogg", "wma"};

// The separator goes only between parts: "xlsx" and "xls" with "*." and "," give "*.xlsx,*.xls",
// and an empty list gives an empty string.
std::string join(std::span<const std::string_view> parts, std::string_view prefix, std::string_view separator)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += prefix;
        out += parts[i];
    }
    return out;
}

// Changes only A to Z, whatever the locale, so the bytes of UTF-8 sequences pass through
// untouched.
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

} // namespace

std::string_view documentKindKey(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::Image: return "image";
    case DocumentKind::Video: return "video";
    case DocumentKind::Pdf: return "pdf";
    case DocumentKind::Excel: return "excel";
    case DocumentKind::Csv: return "csv";
    case DocumentKind::Text: return "text";
    case DocumentKind::Audio: return "audio";
    }
    // Reached only for a value outside the enumerators; each listed kind returns above.
    return {};
}

std::optional<DocumentKind> documentKindFromKey(std::string_view key)
{
    // Searching through documentKindKey() keeps both directions in step, but a new kind is found
    // only once it is in kAllDocumentKinds too.
    for (DocumentKind kind : kAllDocumentKinds)
        if (documentKindKey(kind) == key)
            return kind;
    return std::nullopt;
}

// The spans refer to arrays with static storage, so they stay valid for the whole run.
std::span<const std::string_view> acceptedExtensions(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::Image: return kImageExtensions;
    case DocumentKind::Video: return kVideoExtensions;
    case DocumentKind::Pdf: return kPdfExtensions;
    case DocumentKind::Excel: return kExcelExtensions;
    case DocumentKind::Csv: return kCsvExtensions;
    case DocumentKind::Text: return kTextExtensions;
    case DocumentKind::Audio: return kAudioExtensions;
    }
    return {};
}

std::string dialogFilterLabel(std::span<const std::string_view> extensions)
{
    return "Files (" + join(extensions, "*.", ",") + ")";
}

std::string dialogFilterPattern(std::span<const std::string_view> extensions)
{
    return join(extensions, "*.", ";");
}

std::string lowerExtensionAfterLastDot(std::string_view path)
{
    // The whole path is searched, folders included: "a.b/c" gives "b/c", which matches none of the
    // extensions listed above, while "x.tar.GZ" gives "gz".
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    std::string ext(path.substr(dot + 1));
    for (char &c : ext)
        c = asciiLower(c);
    return ext;
}

bool passesExtensionTest(std::string_view path, std::span<const std::string_view> extensions)
{
    const std::string ext = lowerExtensionAfterLastDot(path);
    // An empty extension can mean no dot or a trailing dot; this test tells them apart, so a path
    // without a dot fails even if the list holds an empty entry.
    if (path.rfind('.') == std::string_view::npos)
        return false;
    for (std::string_view accepted : extensions)
        if (ext == accepted)
            return true;
    return false;
}

// The result is a view into `path` and lives only as long as its characters do; a path ending in a
// separator gives an empty name.
std::string_view displayFileName(std::string_view path)
{
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

} // namespace core
