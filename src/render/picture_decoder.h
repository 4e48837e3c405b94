#pragma once
// Decodes one picture file at full resolution, upright by its EXIF orientation, scaled down
// only when it is larger than the decode budget. Pure function: safe on any thread.
#include <QImage>
#include <QString>
#include <functional>

struct DecodedPicture {
    QImage image;     // null when the file cannot be decoded, or when it went to a stream
    QString error;    // why, for the debug log
    QSize streamed;   // the size of the opaque 32-bit picture written to a PictureStream
    QImage preview;   // the picture reduced by a whole factor for its display area, when much larger
    bool refused = false; // not for want of a decoder: the engine gave up on it (said on screen)
    [[nodiscard]] bool ok() const { return !image.isNull() || streamed.isValid(); }
};

// Gives the image to decode into (the engine's memory shared with the app); null to decline.
using PictureTarget = std::function<QImage(QSize size, QImage::Format format)>;

// Takes an upright opaque picture's rows band by band, top to bottom, instead of one image in
// memory: the engine writes them out as they come, so the full picture never sits in memory
// that has to be faulted in. Pictures it cannot take go to the target or memory as before.
struct PictureStream {
    std::function<bool(QSize size)> begin;                         // false declines
    std::function<bool(const uchar *rows, qsizetype bytes)> write; // rows of width * 4 bytes
    QSize displayArea; // device pixels; pictures much larger get a preview; empty for none
};

// Called now and then while a long decode moves, on the decoding thread.
using PictureProgress = std::function<void()>;

// With a target, the pixels land in it when the decoder fills an image of the stored size and
// format as it stands; otherwise (turned or scaled pictures, other formats) in memory of their own.
[[nodiscard]] DecodedPicture decodePicture(const QString &path, const PictureTarget &target = {},
                                           const PictureStream *stream = nullptr, const PictureProgress &progress = {});

// The same without a stream: always one image.
[[nodiscard]] DecodedPicture decodePictureWhole(const QString &path, const PictureTarget &target = {},
                                                const PictureProgress &progress = {});

// Raises the toolkit's decode limit to what the budget needs; call once before decoding.
void allowBudgetSizedPictures();
