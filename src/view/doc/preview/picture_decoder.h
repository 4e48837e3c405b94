#pragma once
// Decodes one picture file at full resolution, upright by its EXIF orientation, scaled down
// only when it is larger than the decode budget. Pure function: safe on any thread.
#include <QImage>
#include <QString>
#include <functional>

struct DecodedPicture {
    QImage image;     // null when the file cannot be decoded
    QString error;    // why, for the debug log
    [[nodiscard]] bool ok() const { return !image.isNull(); }
};

// Gives the image to decode into (the engine's memory shared with the app); null to decline.
using PictureTarget = std::function<QImage(QSize size, QImage::Format format)>;

// With a target, the pixels land in it when the decoder fills an image of the stored size and
// format as it stands; otherwise (turned or scaled pictures, other formats) in memory of their own.
[[nodiscard]] DecodedPicture decodePicture(const QString &path, const PictureTarget &target = {});

// Raises the toolkit's decode limit to what the budget needs; call once before decoding.
void allowBudgetSizedPictures();
