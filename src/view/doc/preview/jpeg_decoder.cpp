#include "view/doc/preview/jpeg_decoder.h"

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
    std::int64_t maxPixels = core::image::kMaxDecodedPixels;
};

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

std::optional<DecodedPicture> decodeJpeg(const QString &path, const PictureTarget &target, std::int64_t maxPixels)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    const uchar *bytes = size > 0 ? file.map(0, size) : nullptr;
    QByteArray read; // when the file cannot be mapped
    if (!bytes) {
        read = file.readAll();
        bytes = reinterpret_cast<const uchar *>(read.constData());
    }
    const qint64 length = read.isEmpty() ? size : read.size();
    if (!looksLikeJpeg(QByteArrayView(reinterpret_cast<const char *>(bytes), std::min<qint64>(length, 3))))
        return std::nullopt;

    QImage image;
    Job job;
    job.bytes = bytes;
    job.size = length;
    job.image = &image;
    job.maxPixels = maxPixels;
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
    DecodedPicture failure;
    failure.error = job.tooLarge ? QStringLiteral("Not enough memory for the picture")
                                 : QString::fromLocal8Bit(errors.message);
    if (failure.error.isEmpty())
        failure.error = QStringLiteral("The JPEG data could not be decoded");
    return failure;
}
