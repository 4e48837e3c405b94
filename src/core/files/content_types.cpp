#include "core/files/content_types.h"

namespace core {
namespace {

using enum DocumentKind;

constexpr ContentTypeRow kRows[] = {
    {"application/pdf", {Pdf}},
    {"image/jpeg", {Image}},
    {"image/png", {Image}},
    {"image/bmp", {Image}},
    {"image/tiff", {Image}},
    {"text/csv", {Csv}},
    {"text/markdown", {Text, TextBody::Markdown}},
    {"text/html", {Text, TextBody::Html}},
    // Logs, READMEs, sources and every other type built on plain text.
    {"text/plain", {Text, TextBody::Plain}},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", {Excel}},
    // Opened only so that its viewer can say why it cannot be read: no desktop offers it to us.
    {"application/vnd.ms-excel", {Excel}, DesktopOffer::NotOffered},
    {"audio/mpeg", {Audio}},
    {"audio/x-wav", {Audio}},
    {"audio/mp4", {Audio}},
    {"audio/aac", {Audio}},
    {"audio/flac", {Audio}},
    // Listed on their own, ahead of Ogg audio, because desktops pick a handler for them by name.
    {"audio/x-vorbis+ogg", {Audio}},
    {"audio/x-opus+ogg", {Audio}},
    {"audio/ogg", {Audio}},
    {"audio/x-ms-wma", {Audio}},
    {"video/mp4", {Video}},
    {"video/x-msvideo", {Video}},
    {"video/quicktime", {Video}},
    {"video/x-matroska", {Video}},
    {"video/x-ms-wmv", {Video}},
};

} // namespace

std::span<const ContentTypeRow> contentTypeRows() { return kRows; }

} // namespace core
