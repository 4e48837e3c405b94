#pragma once
// Pictures among the application's assets.
#include <QPixmap>
#include <QString>

class AssetGenImage
{
public:
    explicit AssetGenImage(QString path) : m_path(std::move(path)) {}

    [[nodiscard]] const QString &path() const { return m_path; }
    // The picture drawn 80 by 80 logical pixels with low filtering quality.
    [[nodiscard]] QPixmap image(qreal devicePixelRatio = 1.0) const;

private:
    QString m_path;
};

class Assets
{
public:
    [[nodiscard]] static AssetGenImage appLogo() { return AssetGenImage(QStringLiteral("assets/icons/app_logo.png")); }
    // Loads an asset by its path ("assets/icons/Image.png"); a null picture when missing.
    [[nodiscard]] static QPixmap load(const QString &path);
};
