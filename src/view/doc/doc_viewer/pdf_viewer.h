#pragma once
// The PDF viewer: the shared frame, and the file-preview component for the picked file.
#include "core/preview/preview_kind.h"
#include "shell/viewer_screen.h"

#include <QPointer>

class FilePreview;
class QAbstractButton;

class PdfViewerScreen : public shell::ViewerScreen
{
    Q_OBJECT
public:
    explicit PdfViewerScreen(QWidget *parent = nullptr);

    // A file from the command line or a drop: its content made it a PDF, whatever its name.
    void openFileAs(const QString &path, const core::ContentRoute &route) override;

    [[nodiscard]] QString selectedFile() const { return _selectedFile; }
    [[nodiscard]] FilePreview *preview() const { return m_preview; }
    // Shown only while the document has an outline; toggles the outline panel.
    [[nodiscard]] QAbstractButton *outlineButton() const { return m_outlineButton; }

    static inline const QString kWrongTypeMessage = QStringLiteral("Please select a valid PDF file");
    static inline const QString kErrorPrefix = QStringLiteral("Error picking file: ");

protected:
    void pickFile() override;

private:
    // Takes a path that passed the extension test, or whose content is a PDF.
    void accept(const QString &path, core::PreviewKind preview);
    void build();
    void refreshOutlineButton();

    QString _selectedFile; // absolute path; empty until the first accepted pick
    core::PreviewKind _selectedPreview = core::PreviewKind::Unsupported;
    FilePreview *m_preview = nullptr;
    QAbstractButton *m_outlineButton = nullptr;
    QPointer<QObject> m_watchedView; // the PDF view whose outline the button follows
};
