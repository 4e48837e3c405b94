#pragma once
// The image viewer: the shared frame, and the file-preview component for the picked picture,
// inset 8 on every side on the base colour.
#include "core/preview/preview_kind.h"
#include "shell/viewer_screen.h"

class FilePreview;

class ImageViewerScreen : public shell::ViewerScreen
{
    Q_OBJECT
public:
    explicit ImageViewerScreen(QWidget *parent = nullptr);

    // A file from the command line or a drop: its content made it a picture, whatever its name.
    void openFileAs(const QString &path, const core::ContentRoute &route) override;

    [[nodiscard]] QString selectedFile() const { return _selectedFile; }
    [[nodiscard]] FilePreview *preview() const { return m_preview; }

    static inline const QString kWrongTypeMessage =
        QStringLiteral("Please select a valid image file (JPG, PNG, BMP, TIFF)");
    static constexpr int kInset = 8;

protected:
    void pickFile() override;
    // Left and Backspace step to the previous picture in the folder, Right and Space to the next.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void accept(const QString &path, core::PreviewKind preview);
    void build();

    QString _selectedFile;
    core::PreviewKind _selectedPreview = core::PreviewKind::Unsupported;
    FilePreview *m_preview = nullptr;
};
