#include "view/doc/doc_viewer/text_viewer.h"

#include "core/files/file_kinds.h"
#include "core/text/text_file.h"
#include "shell/pick_procedure.h"
#include "view/doc/text/html_text_document.h"
#include "view/doc/text/markdown_text_document.h"
#include "view/doc/text/plain_text_body.h"
#include "view/doc/text/rich_text_body.h"
#include "view/doc/text/text_zoom_gestures.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QScrollBar>
#include <QTextDocument>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

struct TextFileViewerScreen::Loaded {
    QString text;
    QString error;
    std::shared_ptr<const core::MarkdownDocument> markdown; // Markdown files only
    std::shared_ptr<QTextDocument> laidOut;                  // the Markdown at scale 1.0
};

TextFileViewerScreen::TextFileViewerScreen(QWidget *parent) : ViewerScreen(shell::frames::text(), parent) {}

void TextFileViewerScreen::pickFile()
{
    // No extension test: another kind of name typed into the dialog is read like the others.
    shell::PickProcedure::run(this, this,
                              {.extensions = shell::dialogExtensions(core::DocumentKind::Text), .extensionTest = false,
                               .failure = shell::FailureReport::diagnostic(kErrorPrefix)},
                              [this](const QString &path) { load(path); });
}

void TextFileViewerScreen::openFile(const QString &path) { load(path); }

void TextFileViewerScreen::load(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const bool markdown = core::isMarkdownFile(absolute.toStdString());
    const int run = ++m_loads;
    auto *watcher = new QFutureWatcher<Loaded>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, run, absolute] {
        watcher->deleteLater();
        if (run == m_loads)
            apply(absolute, watcher->result());
    });
    QThread *target = thread();
    watcher->setFuture(QtConcurrent::run([absolute, markdown, target] {
        core::TextFileResult read = core::readTextFile(absolute.toStdString());
        Loaded loaded;
        if (!read.ok()) {
            loaded.error = QString::fromStdString(read.error);
            return loaded;
        }
        if (markdown) {
            loaded.markdown = std::make_shared<const core::MarkdownDocument>(core::parseMarkdown(read.text));
            // Built here, so that a long document does not hold up the window; a new file opens at 1.0.
            QTextDocument *document = buildMarkdownTextDocument(*loaded.markdown, 1.0);
            document->moveToThread(target);
            loaded.laidOut = std::shared_ptr<QTextDocument>(document, [](QTextDocument *d) { d->deleteLater(); });
        }
        loaded.text = QString::fromStdString(read.text);
        return loaded;
    }));
}

void TextFileViewerScreen::apply(const QString &path, Loaded loaded)
{
    if (!loaded.error.isEmpty()) {
        shell::PickProcedure::diagnostic(kErrorPrefix, loaded.error);
        emit fileLoadFinished(false);
        return;
    }
    // File, text and zoom change together.
    _selectedFile = path;
    _fileContent = std::move(loaded.text);
    _scale = 1.0;
    m_markdown = std::move(loaded.markdown);
    m_laidOut = std::move(loaded.laidOut);
    build();
    emit fileLoadFinished(true);
}

void TextFileViewerScreen::build()
{
    frame()->setCurrentFile(_selectedFile);
    if (_selectedFile.isEmpty())
        return;
    m_body = core::textBodyFor(_selectedFile.toStdString());
    QWidget *widget = nullptr;
    switch (m_body) {
    case core::TextBody::Plain: {
        auto *plain = new PlainTextBody;
        plain->setContent(_fileContent, _scale);
        watchGestures(plain->viewport());
        widget = plain;
        break;
    }
    case core::TextBody::Markdown:
    case core::TextBody::Html: {
        // Markdown is selectable within its blocks; rendered HTML is not selectable.
        auto *rich = new RichTextBody(m_body == core::TextBody::Markdown);
        watchGestures(rich->viewport());
        widget = rich;
        break;
    }
    }
    frame()->setBody(widget);
    m_bodyWidget = widget;
    if (m_body == core::TextBody::Markdown && m_laidOut)
        static_cast<RichTextBody *>(widget)->showDocument(std::exchange(m_laidOut, nullptr));
    else if (m_body != core::TextBody::Plain)
        relayout();
}

void TextFileViewerScreen::relayout()
{
    if (auto *plain = qobject_cast<PlainTextBody *>(m_bodyWidget)) {
        plain->setScale(_scale);
        return;
    }
    auto *rich = qobject_cast<RichTextBody *>(m_bodyWidget);
    if (!rich)
        return;
    const int scroll = rich->verticalScrollBar()->value();
    if (m_body == core::TextBody::Markdown && m_markdown)
        rich->showDocument(buildMarkdownTextDocument(*m_markdown, _scale));
    else
        rich->showDocument(buildHtmlTextDocument(_fileContent, _scale));
    rich->verticalScrollBar()->setValue(scroll);
}

void TextFileViewerScreen::watchGestures(QWidget *viewport)
{
    auto *gestures = new TextZoomGestures(viewport);
    connect(gestures, &TextZoomGestures::pinchStarted, this, &TextFileViewerScreen::pinchStarted);
    connect(gestures, &TextZoomGestures::pinchChanged, this, &TextFileViewerScreen::pinchChanged);
    connect(gestures, &TextZoomGestures::doubleTapped, this, &TextFileViewerScreen::doubleTapped);
}

void TextFileViewerScreen::pinchStarted() { _baseScale = _scale; }

void TextFileViewerScreen::pinchChanged(double factor)
{
    const double scale = core::pinchScale(_baseScale, factor);
    if (scale == _scale)
        return;
    _scale = scale;
    relayout();
}

void TextFileViewerScreen::doubleTapped()
{
    _scale = core::doubleTapScale(_scale);
    relayout();
}
