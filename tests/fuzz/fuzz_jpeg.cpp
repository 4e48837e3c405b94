// The engine's JPEG decoder on any file: band by band with a preview for a tiny display area, and
// whole. The two read the same data the same way, so a picture that streams must stream exactly
// the rows the whole decode gives.
#include "core/image/box_reduce.h"
#include "render/jpeg_decoder.h"

#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::int64_t kMaxPixels = 1 << 16;
constexpr QSize kDisplayArea(5, 3);

// At its smallest scale a JPEG still decodes to an eighth of each side, so what a declared size
// costs has no bound but the format's; inputs declaring more than this are left out.
constexpr std::int64_t kMaxDeclaredPixels = std::int64_t(64) * kMaxPixels;

bool declaresHugeFrame(const std::uint8_t *data, std::size_t size)
{
    for (std::size_t i = 0; i + 9 <= size; ++i) {
        const std::uint8_t marker = data[i + 1];
        if (data[i] != 0xFF || marker < 0xC0 || marker > 0xCF || marker == 0xC4 || marker == 0xC8 || marker == 0xCC)
            continue;
        const std::int64_t height = data[i + 5] << 8 | data[i + 6], width = data[i + 7] << 8 | data[i + 8];
        if (width * height > kMaxDeclaredPixels)
            return true;
    }
    return false;
}

// One file per process, written anew for each input.
struct InputFile {
    QString path = QStringLiteral("/dev/shm/pellory-fuzz-jpeg-%1.jpg").arg(::getpid());
    ~InputFile() { std::remove(path.toLocal8Bit().constData()); }
};

const QString &inputPath()
{
    static const InputFile file;
    return file.path;
}

bool writeInput(const std::uint8_t *data, std::size_t size)
{
    std::FILE *file = std::fopen(inputPath().toLocal8Bit().constData(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

struct Streamed {
    QSize size;
    std::vector<uchar> rows;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (declaresHugeFrame(data, size) || !writeInput(data, size))
        return 0;

    Streamed streamed;
    PictureStream stream;
    stream.displayArea = kDisplayArea;
    stream.begin = [&](QSize decoded) {
        if (streamed.size.isValid() || decoded.isEmpty() ||
            std::int64_t(decoded.width()) * decoded.height() > kMaxPixels)
            std::abort();
        streamed.size = decoded;
        return true;
    };
    stream.write = [&](const uchar *rows, qsizetype bytes) {
        const std::size_t line = std::size_t(streamed.size.width()) * 4;
        if (bytes <= 0 || std::size_t(bytes) % line != 0 ||
            streamed.rows.size() + std::size_t(bytes) > line * std::size_t(streamed.size.height()))
            std::abort();
        streamed.rows.insert(streamed.rows.end(), rows, rows + bytes);
        return true;
    };
    const std::optional<DecodedPicture> banded = decodeJpegStreamed(inputPath(), stream, kMaxPixels);
    if (banded && banded->ok()) {
        const QSize decoded = banded->streamed;
        if (decoded != streamed.size || streamed.rows.size() != std::size_t(decoded.width()) * 4 * decoded.height())
            std::abort();
        const int factor = core::image::reduceFactor({decoded.width(), decoded.height()},
                                                     {kDisplayArea.width(), kDisplayArea.height()});
        if (banded->preview.isNull() != (factor == 1) ||
            (factor > 1 && banded->preview.size() != QSize(decoded.width() / factor, decoded.height() / factor)))
            std::abort();
    } else if (banded && banded->error.isEmpty()) {
        std::abort();
    }

    const std::optional<DecodedPicture> whole = decodeJpeg(inputPath(), {}, kMaxPixels);
    const bool streamedOk = banded && banded->ok();
    if (!whole || !whole->ok()) {
        if (streamedOk || (whole && whole->error.isEmpty()))
            std::abort();
        return 0;
    }
    const QImage &image = whole->image;
    if (image.format() != QImage::Format_RGB32 || std::int64_t(image.width()) * image.height() > kMaxPixels)
        std::abort();
    if (streamedOk) {
        if (image.size() != streamed.size)
            std::abort();
        const std::size_t line = std::size_t(image.width()) * 4;
        for (int y = 0; y < image.height(); ++y)
            if (std::memcmp(image.constScanLine(y), streamed.rows.data() + line * std::size_t(y), line) != 0)
                std::abort();
    }
    return 0;
}
