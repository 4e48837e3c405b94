/*
 * Takes a PDF path from the dialog or from a caller, stores it as an absolute path and hands it to
 * a preview widget that is created on first use and reused for later files. An outline button in
 * the header is kept in step with the PDF view inside that preview. Since the view may be missing
 * or replaced, the code asks the preview for it again after each file is set and whenever the
 * button needs it.
 */
#include "view/doc/doc_viewer/pdf_viewer.h"

#include "core/files/file_kinds.h"
#include "kit/icon_button.h"
#include "kit/soft_theme.h"
#include "shell/pick_procedure.h"
#include "view/doc/preview/engine_client.h"
#include "view/doc/preview/file_preview.h"
#include "view/doc/preview/pdf_view.h"

#include <QFileInfo>
#include <QLayout>

PdfViewerScreen::PdfViewerScreen(QWidget *parent) : ViewerScreen(shell::frames::pdf(), parent)
{
    // The engine process starts while the user is still in the dialog.
    if (EngineClient *engine = EngineClient::instance())
        engine->warmUp();
    auto *outline = new kit::IconButton(QStringLiteral("filled/toc"), QStringLiteral("Outline"));
    outline->setCheckable(true);
    outline->setToolTip(QStringLiteral("Outline"));
    outline->hide();
    m_outlineButton = outline;
    frame()->addTrailingControl(outline);
    // The button and the view drive each other: toggling sets the panel, and outlineShownChanged
    // sets the button. The loop ends because setChecked() emits toggled only when the state really
    // changes.
    connect(outline, &QAbstractButton::toggled, this, [this](bool on) {
        if (PdfView *view = m_preview ? m_preview->pdfView() : nullptr)
            view->setOutlineShown(on);
    });
}

void PdfViewerScreen::pickFile()
{
    shell::PickProcedure::run(this, this,
                              {.extensions = shell::dialogExtensions(core::DocumentKind::Pdf), .extensionTest = true,
                               .wrongTypeMessage = kWrongTypeMessage,
                               .failure = shell::FailureReport::diagnostic(kErrorPrefix)},
                              [this](const QString &path) {
                                  // For a picked file the name decides the preview kind;
                                  // openFileAs() sets it to Pdf regardless of the name.
                                  accept(path, core::previewKindForPath(path.toStdString()));
                              });
}

void PdfViewerScreen::openFileAs(const QString &path, const core::ContentRoute &route)
{
    Q_UNUSED(route)
    accept(path, core::PreviewKind::Pdf);
}

void PdfViewerScreen::accept(const QString &path, core::PreviewKind preview)
{
    // The path as returned, made absolute; never lower-cased.
    _selectedFile = QFileInfo(path).isRelative() ? QFileInfo(path).absoluteFilePath() : path;
    _selectedPreview = preview;
    build();
}

void PdfViewerScreen::build()
{
    frame()->setCurrentFile(_selectedFile);
    if (_selectedFile.isEmpty())
        return;
    if (!m_preview) {
        m_preview = new FilePreview;
        // Without this, Qt would not paint the palette's window colour behind a plain child
        // widget.
        m_preview->setAutoFillBackground(true);
        QPalette pal = m_preview->palette();
        pal.setColor(QPalette::Window, QColor::fromRgba(kit::colors::kWhite));
        m_preview->setPalette(pal);
        frame()->setBody(m_preview);
        frame()->layout()->activate(); // the body's size is known before the document opens
    }
    // Background white, no inset; the PDF view ignores both.
    m_preview->setFileAs(_selectedFile, _selectedPreview, std::nullopt, QColor::fromRgba(kit::colors::kWhite));
    // A view already watched is skipped, as connecting it again would run the slots twice per
    // signal. The QPointer turns null when its view is destroyed, so a new view at the same
    // address is still recognised as new.
    if (PdfView *view = m_preview->pdfView(); view && view != m_watchedView) {
        m_watchedView = view;
        connect(view, &PdfView::outlineChanged, this, &PdfViewerScreen::refreshOutlineButton);
        connect(view, &PdfView::outlineShownChanged, m_outlineButton, &QAbstractButton::setChecked);
    }
    // Called directly as well, in case the outline was there before the signal was connected.
    refreshOutlineButton();
}

void PdfViewerScreen::refreshOutlineButton()
{
    PdfView *view = m_preview ? m_preview->pdfView() : nullptr;
    const bool has = view && !view->outline().empty();
    m_outlineButton->setVisible(has);
    // Unchecking goes through toggled, so a view that is still present also gets its outline panel
    // closed.
    if (!has)
        m_outlineButton->setChecked(false);
}
