#pragma once
// The text viewer's own rules: which body a path gets, the shared zoom arithmetic, and
// how the Markdown and HTML bodies read picture addresses. Pure functions; any thread.
#include <optional>
#include <string>
#include <string_view>

namespace core {

enum class TextBody { Plain, Markdown, Html };

// The text after the last dot of the whole path, lower-cased; the whole path lower-cased
// when it has no dot ("notes.md.txt" gives "txt", "README.MD" gives "md").
[[nodiscard]] std::string textExtensionOf(std::string_view path);
[[nodiscard]] bool isMarkdownFile(std::string_view path); // "md" or "markdown"
[[nodiscard]] bool isHtmlFile(std::string_view path);     // "html" or "htm"
// Markdown first, then HTML, otherwise plain.
[[nodiscard]] TextBody textBodyFor(std::string_view path);

inline constexpr double kTextBasePixels = 14;
inline constexpr double kTextMinScale = 0.8;
inline constexpr double kTextMaxScale = 3.0;

// The scale during a pinch that began at `baseScale`, within 0.8 and 3.0.
[[nodiscard]] double pinchScale(double baseScale, double gestureFactor);
// A double tap: back to 1.0 from above it, otherwise 2.0.
[[nodiscard]] double doubleTapScale(double scale);
[[nodiscard]] constexpr double textPixels(double scale) { return kTextBasePixels * scale; }

// Steps of indentation a block nested this deep in quotes and lists gets: deeper nesting stops
// moving the text right, so it stays in view however deep a document goes.
inline constexpr int kMaxIndentSteps = 12;
[[nodiscard]] constexpr int indentSteps(int quoteDepth, int listDepth)
{
    const int depth = quoteDepth + listDepth;
    return depth < 0 ? 0 : depth > kMaxIndentSteps ? kMaxIndentSteps : depth;
}

// Where a Markdown picture comes from, by its address.
enum class MarkdownImageSource {
    Network,   // http or https
    DataImage, // a data address of an "image/" type
    DataText,  // a data address of a "text/" type: shown as plain text
    Resource,  // the scheme "resource": an application asset named by the path
    LocalFile, // a path without a scheme (from the working directory), or the scheme "file"
    None,      // anything else, a Windows drive path among them: nothing is shown
};

struct MarkdownImageAddress {
    MarkdownImageSource source = MarkdownImageSource::None;
    std::string address;                   // without the size suffix
    std::optional<double> width, height;   // from a "#WxH" suffix
};

[[nodiscard]] MarkdownImageAddress readMarkdownImage(std::string_view address);

// Where an HTML img element's picture comes from, by its source address.
enum class HtmlImageSource {
    DataImage, // Base64 data of an image type other than SVG
    Asset,     // "asset:" followed by an asset name not ending in ".svg"
    Network,   // http or https, the path not ending in ".svg"
    AltText,   // anything else: the alternative text is shown
};

[[nodiscard]] HtmlImageSource readHtmlImageSource(std::string_view source);

// The scheme of an address, lower-cased, or empty when it has none.
[[nodiscard]] std::string addressScheme(std::string_view address);

} // namespace core
