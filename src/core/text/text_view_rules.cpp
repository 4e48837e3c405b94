/*
 * Sorts paths and picture addresses by their spelling alone, without touching a file or the
 * network. Paths are told apart by extension; addresses first by scheme, then by what the scheme
 * calls for, such as the media type of a data address. Both picture readers share addressScheme()
 * and readDataHeader(), and names are compared after ASCII lower-casing. Two small functions give
 * the zoom scales.
 */
#include "core/text/text_view_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace core {
namespace {

// Only A to Z change, so the bytes of multi-byte UTF-8 characters pass through untouched, whatever
// the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

bool isSchemeCharacter(char c, bool first)
{
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return first ? letter : letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The media type of a data address ("image/png"), lower-cased, and whether it says base64.
struct DataHeader {
    std::string mediaType;
    bool base64 = false;
};

DataHeader readDataHeader(std::string_view address)
{
    // Without a colon find() gives npos, and npos + 1 is 0, so the whole address is read as the
    // header.
    std::string_view header = address.substr(address.find(':') + 1);
    header = header.substr(0, header.find(','));
    DataHeader result;
    result.mediaType = lowered(header.substr(0, header.find(';')));
    for (std::size_t at = header.find(';'); at != std::string_view::npos; at = header.find(';', at + 1)) {
        // For the last parameter the inner find() gives npos; the length is then far too big and
        // substr() cuts it at the end.
        const std::string_view parameter = header.substr(at + 1, header.find(';', at + 1) - at - 1);
        if (lowered(parameter) == "base64")
            result.base64 = true;
    }
    return result;
}

// from_chars also reads "inf", which is no size to draw at.
std::optional<double> positiveNumber(std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number, so "12px" fails, as does an empty one; !(value > 0) also
    // turns away NaN.
    if (error != std::errc() || end != text.data() + text.size() || !(value > 0) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The path of an http address, without its query and fragment, lower-cased.
std::string networkPath(std::string_view address)
{
    std::string_view rest = address.substr(address.find(':') + 1);
    // The query goes before the caller tests the ending, so "a.svg?v=2" still counts as ".svg".
    rest = rest.substr(0, rest.find_first_of("?#"));
    return lowered(rest);
}

} // namespace

std::string textExtensionOf(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    // Without a dot the whole path stands in, so a path of just "md" counts as Markdown.
    return lowered(dot == std::string_view::npos ? path : path.substr(dot + 1));
}

bool isMarkdownFile(std::string_view path)
{
    const std::string extension = textExtensionOf(path);
    return extension == "md" || extension == "markdown";
}

bool isHtmlFile(std::string_view path)
{
    const std::string extension = textExtensionOf(path);
    return extension == "html" || extension == "htm";
}

TextBody textBodyFor(std::string_view path)
{
    if (isMarkdownFile(path))
        return TextBody::Markdown;
    return isHtmlFile(path) ? TextBody::Html : TextBody::Plain;
}

double pinchScale(double baseScale, double gestureFactor)
{
    // A base of 2.0 and a factor of 2 give 4.0, held at 3.0.
    return std::clamp(baseScale * gestureFactor, kTextMinScale, kTextMaxScale);
}

double doubleTapScale(double scale) { return scale > 1.0 ? 1.0 : 2.0; }

std::string addressScheme(std::string_view address)
{
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return {};
    // A slash before the colon rules out a scheme, so "pics/a:b.png" has none and is taken for a
    // local file, while "C:\a.png" has the scheme "c".
    for (std::size_t i = 0; i < colon; ++i)
        if (!isSchemeCharacter(address[i], i == 0))
            return {};
    return lowered(address.substr(0, colon));
}

MarkdownImageAddress readMarkdownImage(std::string_view address)
{
    MarkdownImageAddress image;
    // A "#WxH" suffix sets the drawn size and is not part of the address.
    if (const std::size_t hash = address.rfind('#'); hash != std::string_view::npos) {
        const std::string_view size = address.substr(hash + 1);
        const std::size_t x = size.find('x');
        if (x != std::string_view::npos) {
            const auto width = positiveNumber(size.substr(0, x)), height = positiveNumber(size.substr(x + 1));
            // Both numbers must be good or the address stays whole: "a.png#200x100" becomes
            // "a.png" at 200 by 100, "a.png#200x" keeps its suffix.
            if (width && height) {
                image.width = width;
                image.height = height;
                address = address.substr(0, hash);
            }
        }
    }
    image.address = std::string(address);
    const std::string scheme = addressScheme(address);
    if (scheme.empty())
        image.source = MarkdownImageSource::LocalFile;
    else if (scheme == "http" || scheme == "https")
        image.source = MarkdownImageSource::Network;
    else if (scheme == "file")
        image.source = MarkdownImageSource::LocalFile;
    else if (scheme == "resource")
        image.source = MarkdownImageSource::Resource;
    else if (scheme == "data") {
        const std::string type = readDataHeader(address).mediaType;
        image.source = type.starts_with("image/")  ? MarkdownImageSource::DataImage
                       : type.starts_with("text/") ? MarkdownImageSource::DataText
                                                   : MarkdownImageSource::None;
    }
    return image;
}

HtmlImageSource readHtmlImageSource(std::string_view source)
{
    const std::string scheme = addressScheme(source);
    if (scheme == "data") {
        const DataHeader header = readDataHeader(source);
        // Stricter than readMarkdownImage(), which accepts any "image/" type and does not ask for
        // base64: here SVG or data without base64 falls back to the alternative text.
        const bool image = header.mediaType.starts_with("image/") && header.mediaType != "image/svg+xml";
        return image && header.base64 ? HtmlImageSource::DataImage : HtmlImageSource::AltText;
    }
    if (scheme == "asset")
        return lowered(source).ends_with(".svg") ? HtmlImageSource::AltText : HtmlImageSource::Asset;
    if (scheme == "http" || scheme == "https")
        return networkPath(source).ends_with(".svg") ? HtmlImageSource::AltText : HtmlImageSource::Network;
    return HtmlImageSource::AltText;
}

} // namespace core
