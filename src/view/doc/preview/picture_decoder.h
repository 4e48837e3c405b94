#pragma once
// Decodes one picture file at full resolution, upright by its EXIF orientation, scaled down
// only when it is larger than the decode budget. Pure function: safe on any thread.
#include <QImage>
#include <QString>

struct DecodedPicture {
    QImage image;     // null when the file cannot be decoded
    QString error;    // why, for the debug log
    [[nodiscard]] bool ok() const { return !image.isNull(); }
};

[[nodiscard]] DecodedPicture decodePicture(const QString &path);

// Raises the toolkit's decode limit to what the budget needs; call once before decoding.
void allowBudgetSizedPictures();
