#pragma once
// Shows one file by its extension: the PDF view for ".pdf", the picture for the picture
// extensions, "File type not supported" otherwise; or as the preview it is told, for a file
// whose content decided. The inset and background apply to the picture only. Given the same
// path and preview again it keeps what it shows and reads nothing.
#include "core/preview/preview_kind.h"

#include <QColor>
#include <QWidget>
#include <optional>

class PdfView;
class PictureView;
class QLabel;

class FilePreview : public QWidget
{
    Q_OBJECT
public:
    explicit FilePreview(QWidget *parent = nullptr);

    void setFile(const QString &path, std::optional<int> inset = std::nullopt,
                 std::optional<QColor> background = std::nullopt);
    void setFileAs(const QString &path, core::PreviewKind kind, std::optional<int> inset = std::nullopt,
                   std::optional<QColor> background = std::nullopt);
    [[nodiscard]] QString file() const { return m_path; }
    [[nodiscard]] core::PreviewKind kind() const { return m_kind; }

    // The preview in use, or null.
    [[nodiscard]] PdfView *pdfView() const { return m_pdf; }
    [[nodiscard]] PictureView *pictureView() const { return m_picture; }
    [[nodiscard]] QLabel *unsupportedLabel() const { return m_unsupported; }

    static inline const QString kUnsupportedText = QStringLiteral("File type not supported");

private:
    void showOnly(QWidget *widget);

    QString m_path;
    core::PreviewKind m_kind = core::PreviewKind::Unsupported;
    QWidget *m_pdfPage = nullptr; // the PDF view with its outline beside it
    PdfView *m_pdf = nullptr;
    PictureView *m_picture = nullptr;
    QLabel *m_unsupported = nullptr;
};
