/*
 * Shows one file at a time in a widget that suits its kind: pages with an outline, a picture, or a
 * notice. setFile() derives the kind from the path, and setFileAs() creates or reuses the matching
 * widget. showOnly() then deletes widgets of other kinds, so a null member means that kind is not
 * on display.
 */
#include "view/doc/preview/file_preview.h"

#include "view/doc/preview/pdf_outline_panel.h"
#include "view/doc/preview/pdf_view.h"
#include "view/doc/preview/picture_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>

FilePreview::FilePreview(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QStackedLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void FilePreview::setFile(const QString &path, std::optional<int> inset, std::optional<QColor> background)
{
    setFileAs(path, core::previewKindForPath(path.toStdString()), inset, background);
}

void FilePreview::setFileAs(const QString &path, core::PreviewKind kind, std::optional<int> inset,
                            std::optional<QColor> background)
{
    // The same file again keeps its widget and its state; only a picture takes the new inset and
    // background. The check for an existing widget lets the very first call through even if path
    // and kind equal the initial values.
    if (path == m_path && kind == m_kind && (m_pdfPage || m_picture || m_unsupported)) {
        if (m_picture) {
            m_picture->setInset(inset.value_or(0));
            m_picture->setBackground(background.value_or(QColor()));
        }
        return;
    }
    m_path = path;
    m_kind = kind;
    switch (m_kind) {
    case core::PreviewKind::Pdf:
        if (!m_pdf) {
            // The outline lies beside the pages, which narrow for it, not over them.
            m_pdfPage = new QWidget(this);
            m_pdf = new PdfView(m_pdfPage);
            auto *row = new QHBoxLayout(m_pdfPage);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            row->addWidget(m_pdf->outlinePanel());
            // The stretch of 1 gives the pages the width the outline leaves.
            row->addWidget(m_pdf, 1);
        }
        showOnly(m_pdfPage);
        // The view's size decides the first rendering's scale: lay out before opening.
        layout()->activate();
        m_pdf->setPath(path);
        break;
    case core::PreviewKind::Picture:
        if (!m_picture)
            m_picture = new PictureView(this);
        m_picture->setInset(inset.value_or(0));
        m_picture->setBackground(background.value_or(QColor()));
        m_picture->setPath(path);
        showOnly(m_picture);
        break;
    case core::PreviewKind::Unsupported:
        if (!m_unsupported) {
            m_unsupported = new QLabel(kUnsupportedText, this);
            m_unsupported->setAlignment(Qt::AlignCenter);
            m_unsupported->setAccessibleName(kUnsupportedText);
        }
        showOnly(m_unsupported);
        break;
    }
}

void FilePreview::showOnly(QWidget *widget)
{
    // The cast relies on the constructor having installed a QStackedLayout.
    auto *stack = static_cast<QStackedLayout *>(layout());
    // A preview of another kind is dropped, closing its document.
    const auto drop = [&](auto *&member) {
        // The member is taken by reference so it is nulled along with the deletion, and
        // setFileAs() will build a new widget when that kind returns.
        if (member && member != widget) {
            stack->removeWidget(member);
            delete member;
            member = nullptr;
        }
    };
    drop(m_pdfPage);
    // A stale m_pdf would make setFileAs() skip building the page and use a deleted view.
    if (!m_pdfPage)
        m_pdf = nullptr; // went with its page
    drop(m_picture);
    drop(m_unsupported);
    // A reused widget is already in the stack and must not be added twice.
    if (stack->indexOf(widget) < 0)
        stack->addWidget(widget);
    stack->setCurrentWidget(widget);
}
