#include "view/doc/doc_viewer/image_viewer.h"

#include "core/files/file_kinds.h"
#include "kit/soft_theme.h"
#include "shell/pick_procedure.h"
#include "view/doc/preview/engine_client.h"
#include "view/doc/preview/file_preview.h"

#include <QFileInfo>
#include <QKeyEvent>

ImageViewerScreen::ImageViewerScreen(QWidget *parent) : ViewerScreen(shell::frames::image(), parent)
{
    // The engine process starts while the user is still in the dialog.
    if (EngineClient *engine = EngineClient::instance())
        engine->warmUp();
    // The screen takes the stepping keys once a picture is shown (see build).
    setFocusPolicy(Qt::ClickFocus);
}

void ImageViewerScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier)
        return ViewerScreen::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Backspace: showPreviousFile(); break;
    case Qt::Key_Right:
    case Qt::Key_Space: showNextFile(); break;
    default: return ViewerScreen::keyPressEvent(event);
    }
    event->accept();
}

void ImageViewerScreen::pickFile()
{
    // This viewer has no failure report of its own: a dialog error goes to the log and changes nothing.
    shell::PickProcedure::run(this, this,
                              {.extensions = shell::dialogExtensions(core::DocumentKind::Image), .extensionTest = true,
                               .wrongTypeMessage = kWrongTypeMessage,
                               .failure = shell::FailureReport::diagnostic(QString())},
                              [this](const QString &path) {
                                  accept(path, core::previewKindForPath(path.toStdString()));
                              });
}

void ImageViewerScreen::openFileAs(const QString &path, const core::ContentRoute &route)
{
    Q_UNUSED(route)
    accept(path, core::PreviewKind::Picture);
}

void ImageViewerScreen::accept(const QString &path, core::PreviewKind preview)
{
    _selectedFile = QFileInfo(path).isRelative() ? QFileInfo(path).absoluteFilePath() : path;
    _selectedPreview = preview;
    build();
}

void ImageViewerScreen::build()
{
    frame()->setCurrentFile(_selectedFile);
    if (_selectedFile.isEmpty())
        return;
    if (!m_preview) {
        m_preview = new FilePreview;
        frame()->setBody(m_preview);
        // Off the choose button, so that Space steps on instead of opening the dialog again.
        setFocus(Qt::OtherFocusReason);
    }
    m_preview->setFileAs(_selectedFile, _selectedPreview, kInset, QColor::fromRgba(kit::colors::kGrey200));
}
