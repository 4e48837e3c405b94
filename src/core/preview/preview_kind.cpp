/*
 * Picks a preview kind by comparing the lower-cased extension of a path's last component with a
 * fixed list. It looks at the path's text alone and never opens the file.
 */
#include "core/preview/preview_kind.h"

#include <array>

namespace core {
namespace {

constexpr std::array<std::string_view, 5> kPictureExtensions{".jpg", ".jpeg", ".png", ".bmp", ".tiff"};

std::string_view lastComponent(std::string_view path)
{
    while (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.remove_suffix(1);
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

} // namespace

std::string previewExtension(std::string_view path)
{
    const std::string_view name = lastComponent(path);
    const size_t dot = name.rfind('.');
    // A leading dot marks a name, not an extension, so ".png" gives nothing, while "a.tar.PDF"
    // gives ".pdf".
    if (dot == std::string_view::npos || dot == 0)
        return {};
    std::string ext(name.substr(dot));
    // Only ASCII letters change, whatever the locale; other bytes stay as they are.
    for (char &c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return ext;
}

PreviewKind previewKindForPath(std::string_view path)
{
    const std::string ext = previewExtension(path);
    if (ext == ".pdf")
        return PreviewKind::Pdf;
    for (std::string_view picture : kPictureExtensions)
        if (ext == picture)
            return PreviewKind::Picture;
    return PreviewKind::Unsupported;
}

} // namespace core
