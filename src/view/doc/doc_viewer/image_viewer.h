#pragma once
// The image viewer: the shared frame, and the file-preview component for the picked picture,
// inset 8 on every side on the base colour.
#include "shell/viewer_screen.h"

class FilePreview;

class ImageViewerScreen : public shell::ViewerScreen
{
    Q_OBJECT
public:
    explicit ImageViewerScreen(QWidget *parent = nullptr);

    void openFile(const QString &path) override;

    [[nodiscard]] QString selectedFile() const { return _selectedFile; }
    [[nodiscard]] FilePreview *preview() const { return m_preview; }

    static inline const QString kWrongTypeMessage =
        QStringLiteral("Please select a valid image file (JPG, PNG, BMP, TIFF)");
    static constexpr int kInset = 8;

protected:
    void pickFile() override;

private:
    void accept(const QString &path);
    void build();

    QString _selectedFile;
    FilePreview *m_preview = nullptr;
};
