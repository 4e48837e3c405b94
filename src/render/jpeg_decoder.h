#pragma once
// JPEG pictures decoded with the system's JPEG library directly: straight into 32-bit pixels
// (the caller's shared memory when it offers some), and for pictures above the decode budget
// at the library's own n/8 scale that fits it, so no full-size picture is ever held. The EXIF
// orientation is read from the same pass over the bytes, and the picture is returned upright.
#include "core/image/picture_fit.h"
#include "render/picture_decoder.h"

#include <QByteArrayView>
#include <optional>

// Whether the bytes start like a JPEG file.
[[nodiscard]] bool looksLikeJpeg(QByteArrayView head);

// Nothing when this decoder does not take the file (not a JPEG, or colours it does not turn
// into RGB, such as CMYK): the general decoder then tries it.
// Upright opaque JPEGs only, their rows handed to `stream` band by band, with a preview for the
// stream's display area. Nothing when it declines: the caller decodes the file another way.
[[nodiscard]] std::optional<DecodedPicture> decodeJpegStreamed(const QString &path, const PictureStream &stream,
                                                              std::int64_t maxPixels = core::image::kMaxDecodedPixels,
                                                              const PictureProgress &progress = {});

[[nodiscard]] std::optional<DecodedPicture> decodeJpeg(const QString &path, const PictureTarget &target = {},
                                                      std::int64_t maxPixels = core::image::kMaxDecodedPixels,
                                                      const PictureProgress &progress = {});
