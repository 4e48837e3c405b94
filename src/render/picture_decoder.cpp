/*
 * Decodes a picture by trying the cheapest path first and falling back. With a stream, the
 * streamed JPEG decoder is asked before all else; if it gives no result, the whole-image path
 * runs, which tries the JPEG decoder and then QImageReader. A preview for the stream's display
 * area is added here only to pictures that came back as one image.
 */
#include "render/picture_decoder.h"

#include "core/image/box_reduce.h"
#include "core/image/picture_fit.h"
#include "render/jpeg_decoder.h"

#include <QImageReader>

void allowBudgetSizedPictures()
{
    // Four bytes a pixel for the budget, plus headroom for formats that decode in two steps.
    const int megabytes = int(core::image::kMaxDecodedPixels * 4 / (1024 * 1024)) + 64;
    if (QImageReader::allocationLimit() < megabytes)
        QImageReader::setAllocationLimit(megabytes);
}

namespace {

QImage previewOf(const QImage &picture, QSize area)
{
    const int factor = core::image::reduceFactor({picture.width(), picture.height()}, {area.width(), area.height()});
    const QImage::Format format = picture.format();
    // Only these two 32-bit layouts are reduced; a picture in another format gets no preview.
    if (factor < 2 || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied))
        return {};
    // Integer division drops the remainder: 1003 rows at factor 4 give 250, the last read from row
    // 996, so no block runs past the picture's end.
    QImage preview(picture.width() / factor, picture.height() / factor, format);
    if (preview.isNull())
        return {};
    for (int y = 0; y < preview.height(); ++y)
        core::image::reduceRows(picture.constScanLine(y * factor), size_t(picture.bytesPerLine()), picture.width(),
                                factor, preview.scanLine(y));
    return preview;
}

} // namespace

DecodedPicture decodePicture(const QString &path, const PictureTarget &target, const PictureStream *stream,
                             const PictureProgress &progress)
{
    if (stream)
        if (std::optional<DecodedPicture> jpeg = decodeJpegStreamed(path, *stream, core::image::kMaxDecodedPixels, progress))
            return std::move(*jpeg);
    DecodedPicture result = decodePictureWhole(path, target, progress);
    if (stream && result.ok() && !stream->displayArea.isEmpty())
        result.preview = previewOf(result.image, stream->displayArea);
    return result;
}

DecodedPicture decodePictureWhole(const QString &path, const PictureTarget &target, const PictureProgress &progress)
{
    // JPEGs, the most common large pictures, are decoded straight at the scale that fits.
    if (std::optional<DecodedPicture> jpeg = decodeJpeg(path, target, core::image::kMaxDecodedPixels, progress))
        return std::move(*jpeg);
    QImageReader reader(path);
    reader.setAutoTransform(true); // EXIF orientation: photos taken on their side show upright
    reader.setDecideFormatFromContent(true);
    // Asked before any pixels are decoded, since the scaled size must be set before read().
    const QSize stored = reader.size();
    if (stored.isValid()) {
        const core::image::PixelSize fitted = core::image::decodeSize({stored.width(), stored.height()});
        if (fitted.width != stored.width() || fitted.height != stored.height())
            reader.setScaledSize(QSize(fitted.width, fitted.height));
    }
    DecodedPicture result;
    // A scaled or turned picture would not match an image of the stored size, so the target is not
    // even asked for one.
    if (target && stored.isValid() && !reader.scaledSize().isValid()
        && reader.transformation() == QImageIOHandler::TransformationNone) {
        const QImage::Format format = reader.imageFormat();
        if (format != QImage::Format_Invalid && format != QImage::Format_Indexed8 && format != QImage::Format_Mono
            && format != QImage::Format_MonoLSB)
            result.image = target(stored, format);
    }
    // A null image, left when the target declined or was not asked, makes the reader allocate its
    // own.
    if (!reader.read(&result.image)) {
        // Drops a partly filled image, so that ok() is false after a failure.
        result.image = {};
        result.error = reader.errorString();
    }
    return result;
}
