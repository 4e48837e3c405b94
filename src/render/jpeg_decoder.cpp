#include "render/jpeg_decoder.h"

#include "core/image/box_reduce.h"
#include "core/image/exif_orientation.h"
#include "core/image/picture_fit.h"

#include <QFile>
#include <QTransform>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr J_COLOR_SPACE kOutputSpace = JCS_EXT_BGRA; // with alpha 0xFF: Qt's RGB32 as it lies in memory
#else
constexpr J_COLOR_SPACE kOutputSpace = JCS_EXT_ARGB;
#endif

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void onError(j_common_ptr info)
{
    auto *manager = reinterpret_cast<ErrorManager *>(info->err);
    manager->base.format_message(info, manager->message);
    std::longjmp(manager->jump, 1);
}

void onMessage(j_common_ptr) {} // warnings (a cut-off file, say) are not errors; the picture shows

// What the decoding needs from the C++ side, kept out of the frame that may be jumped out of.
struct Job {
    const uchar *bytes = nullptr;
    qint64 size = 0;
    std::function<QImage(QSize)> allocate; // the image to decode into; null to give up
    core::image::Orientation turn;         // from the EXIF block, known before `allocate` is called
    QImage *image = nullptr;
    bool declined = false; // colours this decoder leaves to the general one
    bool tooLarge = false;
    // Streaming: `begin` is called with the decoded size instead of `allocate`, for upright
    // pictures only, and readies `band`; `takeBand` gets each band's rows as they are filled.
    std::function<bool(QSize)> begin;
    std::function<bool(int rows)> takeBand;
    QImage *band = nullptr;
    std::int64_t maxPixels = core::image::kMaxDecodedPixels;
    const PictureProgress *progress = nullptr;
};

// Called by the library as it works through the data, however it is laid out (a progressive
// picture does most of its work before the first row comes out).
struct ProgressHook {
    jpeg_progress_mgr base;
    const PictureProgress *callback;
};

void onProgress(j_common_ptr info)
{
    const auto *hook = reinterpret_cast<const ProgressHook *>(info->progress);
    (*hook->callback)();
}

constexpr int kExifMarker = JPEG_APP0 + 1;

// The first EXIF block's orientation among the saved APP1 segments (XMP uses APP1 too); 0 when none gives one.
int exifOrientationOf(const jpeg_decompress_struct &info)
{
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next)
        if (marker->marker == kExifMarker)
            if (const int value = core::image::readExifOrientation({marker->data, marker->data_length}))
                return value;
    return 0;
}

// Only plain data lives in this frame: the library leaves it by a long jump on any error.
bool run(Job &job, ErrorManager &errors)
{
    jpeg_decompress_struct info{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.output_message = onMessage;
    errors.message[0] = '\0';
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    ProgressHook progress{{}, job.progress};
    if (job.progress && *job.progress) {
        progress.base.progress_monitor = onProgress;
        info.progress = &progress.base;
    }
    jpeg_mem_src(&info, job.bytes, static_cast<unsigned long>(job.size));
    jpeg_save_markers(&info, kExifMarker, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    job.turn = core::image::exifOrientation(exifOrientationOf(info));
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        job.declined = true;
        jpeg_destroy_decompress(&info);
        return false;
    }
    const core::image::EighthsScale scale
        = core::image::jpegDecodeScale({int(info.image_width), int(info.image_height)}, job.maxPixels);
    info.scale_num = unsigned(scale.eighths);
    info.scale_denom = 8;
    info.out_color_space = kOutputSpace;
    jpeg_calc_output_dimensions(&info);
    if (job.begin) {
        if (job.turn != core::image::Orientation{} || !job.begin(QSize(int(info.output_width), int(info.output_height)))) {
            job.declined = true;
            jpeg_destroy_decompress(&info);
            return false;
        }
        jpeg_start_decompress(&info);
        uchar *const bandFirst = job.band->bits();
        const qsizetype bandStride = job.band->bytesPerLine();
        const JDIMENSION bandRows = JDIMENSION(job.band->height());
        while (info.output_scanline < info.output_height) {
            const JDIMENSION wanted = std::min<JDIMENSION>(bandRows, info.output_height - info.output_scanline);
            JDIMENSION filled = 0;
            while (filled < wanted) {
                JSAMPROW rows[8];
                const JDIMENSION count = std::min<JDIMENSION>(8, wanted - filled);
                for (JDIMENSION i = 0; i < count; ++i)
                    rows[i] = bandFirst + qsizetype(filled + i) * bandStride;
                filled += jpeg_read_scanlines(&info, rows, count);
            }
            if (!job.takeBand(int(filled))) {
                jpeg_destroy_decompress(&info);
                return false;
            }
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        return true;
    }
    *job.image = job.allocate(QSize(int(info.output_width), int(info.output_height)));
    if (job.image->isNull()) {
        job.tooLarge = true;
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    uchar *const first = job.image->bits();
    const qsizetype stride = job.image->bytesPerLine();
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[8];
        const JDIMENSION line = info.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(8, info.output_height - line);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = first + qsizetype(line + i) * stride;
        jpeg_read_scanlines(&info, rows, count);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

QImage upright(QImage image, const core::image::Orientation &turn)
{
    // A half turn is a flip both ways; a mirror before it leaves the upside-down flip alone.
    if (turn.clockwiseDegrees == 180)
        return std::move(image).mirrored(!turn.mirror, true);
    if (turn.mirror)
        image = std::move(image).mirrored(true, false);
    if (turn.clockwiseDegrees != 0)
        image = image.transformed(QTransform().rotate(turn.clockwiseDegrees));
    return image;
}

} // namespace

bool looksLikeJpeg(QByteArrayView head)
{
    return head.size() >= 3 && uchar(head[0]) == 0xFF && uchar(head[1]) == 0xD8 && uchar(head[2]) == 0xFF;
}

namespace {

// The file's bytes, mapped where it can be; empty when it cannot be read or is no JPEG.
struct JpegBytes {
    QFile file;
    QByteArray read; // when the file cannot be mapped
    const uchar *bytes = nullptr;
    qint64 length = 0;

    bool open(const QString &path)
    {
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const qint64 size = file.size();
        bytes = size > 0 ? file.map(0, size) : nullptr;
        if (!bytes) {
            read = file.readAll();
            bytes = reinterpret_cast<const uchar *>(read.constData());
        }
        length = read.isEmpty() ? size : read.size();
        return looksLikeJpeg(QByteArrayView(reinterpret_cast<const char *>(bytes), std::min<qint64>(length, 3)));
    }
};

DecodedPicture failureOf(const Job &job, const ErrorManager &errors)
{
    DecodedPicture failure;
    failure.error = job.tooLarge ? QStringLiteral("Not enough memory for the picture")
                                 : QString::fromLocal8Bit(errors.message);
    if (failure.error.isEmpty())
        failure.error = QStringLiteral("The JPEG data could not be decoded");
    return failure;
}

} // namespace

std::optional<DecodedPicture> decodeJpegStreamed(const QString &path, const PictureStream &stream,
                                                 std::int64_t maxPixels, const PictureProgress &progress)
{
    JpegBytes source;
    if (!stream.begin || !stream.write || !source.open(path))
        return std::nullopt;
    QImage band;
    QImage preview;
    QSize decoded;
    int factor = 1;
    int previewRow = 0;
    bool written = true;
    Job job;
    job.bytes = source.bytes;
    job.size = source.length;
    job.maxPixels = maxPixels;
    job.progress = &progress;
    job.band = &band;
    job.begin = [&](QSize size) {
        factor = core::image::reduceFactor({size.width(), size.height()},
                                           {stream.displayArea.width(), stream.displayArea.height()});
        // Whole blocks of rows per band, so each band reduces on its own.
        const int rows = factor > 1 ? factor * std::max(1, 16 / factor) : 16;
        band = QImage(size.width(), rows, QImage::Format_RGB32);
        if (factor > 1)
            preview = QImage(size.width() / factor, size.height() / factor, QImage::Format_RGB32);
        if (band.isNull() || (factor > 1 && preview.isNull()) || !stream.begin(size))
            return false;
        decoded = size;
        return true;
    };
    job.takeBand = [&](int rows) {
        if (!stream.write(band.constBits(), qsizetype(rows) * band.bytesPerLine())) {
            written = false;
            return false;
        }
        for (int y = 0; factor > 1 && y + factor <= rows && previewRow < preview.height(); y += factor)
            core::image::reduceRows(band.constScanLine(y), size_t(band.bytesPerLine()), band.width(), factor,
                                    preview.scanLine(previewRow++));
        return true;
    };
    ErrorManager errors{};
    if (run(job, errors)) {
        DecodedPicture result;
        result.streamed = decoded;
        result.preview = preview;
        return result;
    }
    if (job.declined && !decoded.isValid())
        return std::nullopt;
    DecodedPicture failure = failureOf(job, errors);
    if (!written)
        failure.error = QStringLiteral("The decoded picture could not be written out");
    return failure;
}

std::optional<DecodedPicture> decodeJpeg(const QString &path, const PictureTarget &target, std::int64_t maxPixels,
                                        const PictureProgress &progress)
{
    JpegBytes source;
    if (!source.open(path))
        return std::nullopt;

    QImage image;
    Job job;
    job.bytes = source.bytes;
    job.size = source.length;
    job.image = &image;
    job.maxPixels = maxPixels;
    job.progress = &progress;
    job.allocate = [&](QSize decoded) {
        if (target && job.turn == core::image::Orientation{})
            if (QImage shared = target(decoded, QImage::Format_RGB32); !shared.isNull())
                return shared;
        return QImage(decoded, QImage::Format_RGB32);
    };
    ErrorManager errors{};
    if (run(job, errors)) {
        DecodedPicture result;
        result.image = upright(std::move(image), job.turn);
        return result;
    }
    if (job.declined)
        return std::nullopt;
    return failureOf(job, errors);
}
