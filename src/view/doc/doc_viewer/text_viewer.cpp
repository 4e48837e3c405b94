/*
 * Reads a text file on a worker thread, turns it into a block source for plain text, Markdown or
 * HTML, and shows that source in a newly built view. load() starts the work, apply() takes the
 * result on the interface thread and replaces the document state, and build() makes the widget.
 * Network pictures are requested through a lookup given to the source; as they settle, their
 * addresses are gathered and the blocks showing them are rebuilt in batches. Zoom gestures change
 * a scale that is passed to the existing view without parsing the text again.
 */
#include "view/doc/doc_viewer/text_viewer.h"

#include "core/files/file_kinds.h"
#include "core/text/text_file.h"
#include "kit/theme_host.h"
#include "shell/pick_procedure.h"
#include "view/doc/text/html_block_source.h"
#include "view/doc/text/markdown_block_source.h"
#include "view/doc/text/network_pictures.h"
#include "view/doc/text/plain_text_source.h"
#include "view/doc/text/text_blocks_view.h"
#include "view/doc/text/text_body_style.h"
#include "view/doc/text/text_find.h"
#include "view/doc/text/text_zoom_gestures.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

// What the worker hands back to apply(). A non-empty error marks a failed read, and then text and
// blocks stay unset.
struct TextFileViewerScreen::Loaded {
    core::TextBody body = core::TextBody::Plain;
    QString text;
    QString error;
    std::shared_ptr<TextBlockSource> blocks;
};

TextFileViewerScreen::TextFileViewerScreen(QWidget *parent)
    : ViewerScreen(shell::frames::text(), parent), m_pictures(new NetworkPictures(this)), m_picturesArrived(new QTimer(this))
{
    m_picturesArrived->setSingleShot(true);
    // The first arrival starts the 100 ms wait: pictures at 0, 40 and 90 ms are shown together at
    // 100 ms, and one at 120 ms starts a new wait.
    m_picturesArrived->setInterval(100);
    // Not restarted by each arrival, so that a steady stream still shows its pictures.
    connect(m_pictures, &NetworkPictures::settled, this, [this](const QUrl &url) {
        m_arrived.append(url);
        if (!m_picturesArrived->isActive())
            m_picturesArrived->start();
    });
    connect(m_picturesArrived, &QTimer::timeout, this, &TextFileViewerScreen::showArrivedPictures);
}

void TextFileViewerScreen::pickFile()
{
    // No extension test: another kind of name typed into the dialog is read like the others.
    shell::PickProcedure::run(this, this,
                              {.extensions = shell::dialogExtensions(core::DocumentKind::Text), .extensionTest = false,
                               .failure = shell::FailureReport::diagnostic(kErrorPrefix)},
                              [this](const QString &path) { openFile(path); });
}

void TextFileViewerScreen::openFile(const QString &path) { load(path, core::textBodyFor(path.toStdString())); }

void TextFileViewerScreen::openFileAs(const QString &path, const core::ContentRoute &route) { load(path, route.body); }

void TextFileViewerScreen::load(const QString &path, core::TextBody body)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Numbers this load so that the newest wins. If file A gets run 1 and file B run 2, m_loads is
    // 2 when A finishes, so A's result is dropped and emits no fileLoadFinished, even if it comes
    // in after B's.
    const int run = ++m_loads;
    auto *watcher = new QFutureWatcher<Loaded>(this);
    // Connected before setFuture(), so that a read that ends at once is not missed. The watcher is
    // a child of the screen, so no callback comes once the screen is gone.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, run, absolute] {
        watcher->deleteLater();
        if (run == m_loads)
            apply(absolute, watcher->result());
    });
    // The worker captures copies and not the screen, which may therefore be destroyed while the
    // read is still running.
    watcher->setFuture(QtConcurrent::run([absolute, body] {
        core::TextFileResult read = core::readTextFile(absolute.toStdString());
        Loaded loaded;
        loaded.body = body;
        if (!read.ok()) {
            loaded.error = QString::fromStdString(read.error);
            return loaded;
        }
        loaded.text = QString::fromStdString(read.text);
        // Parsed and cut into blocks here, with the pictures read, so that neither a long text
        // nor a picture's file holds up the window.
        if (body == core::TextBody::Markdown) {
            auto markdown = std::make_shared<const core::MarkdownDocument>(core::parseMarkdown(read.text));
            // The pictures are collected from the document before the next line moves the pointer
            // away.
            MarkdownPictures pictures(*markdown);
            loaded.blocks = std::make_shared<MarkdownBlockSource>(std::move(markdown), std::move(pictures));
        } else if (body == core::TextBody::Html) {
            loaded.blocks = HtmlBlockSource::prepare(read.text);
        } else {
            loaded.blocks = std::make_shared<PlainTextSource>(loaded.text);
        }
        return loaded;
    }));
}

void TextFileViewerScreen::apply(const QString &path, Loaded loaded)
{
    // A failed read leaves the fields alone, so the document shown before stays in place with its
    // zoom.
    if (!loaded.error.isEmpty()) {
        shell::PickProcedure::diagnostic(kErrorPrefix, loaded.error);
        emit fileLoadFinished(false);
        return;
    }
    // File, text and zoom change together.
    _selectedFile = path;
    _fileContent = std::move(loaded.text);
    _scale = 1.0;
    m_body = loaded.body;
    m_blocks = std::move(loaded.blocks);
    // Addresses still waiting belong to the previous document.
    m_arrived.clear();
    // The source keeps this lookup and is held by shared pointer, so it might outlive the screen;
    // the QPointer then yields an empty image. Otherwise the picture is requested and whatever is
    // held at that moment is returned, and a later arrival comes back through
    // showArrivedPictures().
    const NetworkPictureLookup network = [pictures = QPointer<NetworkPictures>(m_pictures)](const QString &address) {
        if (!pictures)
            return QImage();
        const QUrl url(address);
        pictures->request(url);
        return pictures->image(url);
    };
    if (auto markdown = std::dynamic_pointer_cast<MarkdownBlockSource>(m_blocks))
        markdown->setNetworkPictures(network);
    if (auto html = std::dynamic_pointer_cast<HtmlBlockSource>(m_blocks))
        html->setNetworkPictures(network);
    // The lookup has to be set by now, because build() hands the source to the view.
    build();
    emit fileLoadFinished(true);
}

void TextFileViewerScreen::build()
{
    frame()->setCurrentFile(_selectedFile);
    if (_selectedFile.isEmpty())
        return;
    auto *blocks = new TextBlocksView;
    blocks->setAccessibleName(m_body == core::TextBody::Plain ? tr("Text") : tr("Document"));
    blocks->setTextColor(kit::theme().text(text_style::kTextColor));
    watchGestures(blocks->viewport());
    if (m_body == core::TextBody::Html) {
        // Rendered HTML is not selectable; links within the document scroll there, others do nothing.
        blocks->setSelectable(false);
        connect(blocks, &TextBlocksView::linkActivated, this, [this, blocks](const QString &address) {
            const auto html = std::dynamic_pointer_cast<const HtmlBlockSource>(m_blocks);
            if (!html || !address.startsWith(QLatin1Char('#')))
                return;
            // "#intro" becomes the name "intro"; a name that no block carries is ignored.
            const QString name = address.mid(1);
            if (const std::optional<std::size_t> block = html->blockOfAnchor(name))
                blocks->scrollToAnchor(*block, name);
        });
    }
    new TextFind(blocks); // Ctrl+F
    frame()->setBody(blocks);
    m_bodyWidget = blocks;
    // The keys scroll the text at once, without a click into it first; a hidden widget
    // would not take the focus, and the layout shows it only from the event loop.
    blocks->show();
    blocks->setFocus(Qt::OtherFocusReason);
    blocks->setSource(m_blocks, _scale);
}

// Does nothing to the display before the first document is built; the changed scale is then
// replaced by 1.0 in apply().
void TextFileViewerScreen::relayout()
{
    if (auto *blocks = qobject_cast<TextBlocksView *>(m_bodyWidget))
        blocks->setScale(_scale);
}

void TextFileViewerScreen::showArrivedPictures()
{
    auto *blocks = qobject_cast<TextBlocksView *>(m_bodyWidget);
    // The list is emptied before the rebuild, so addresses that settle during it form the next
    // batch.
    const QList<QUrl> arrived = std::exchange(m_arrived, {});
    if (!blocks || !m_blocks)
        return;
    // Only the blocks that show an arrived picture are built again.
    std::vector<std::size_t> changed;
    for (const QUrl &url : arrived) {
        const std::vector<std::size_t> showing = m_blocks->blocksShowing(url);
        // A block can be listed more than once: if one picture is in blocks 2 and 5 and another in
        // block 5, the list is 2, 5, 5.
        changed.insert(changed.end(), showing.begin(), showing.end());
    }
    blocks->reloadBlocks(changed);
}

void TextFileViewerScreen::watchGestures(QWidget *viewport)
{
    auto *gestures = new TextZoomGestures(viewport);
    connect(gestures, &TextZoomGestures::pinchStarted, this, &TextFileViewerScreen::pinchStarted);
    connect(gestures, &TextZoomGestures::pinchChanged, this, &TextFileViewerScreen::pinchChanged);
    connect(gestures, &TextZoomGestures::doubleTapped, this, &TextFileViewerScreen::doubleTapped);
}

// Holds the scale from the start of the pinch. Factors of 1.1 and then 1.2 are both applied to
// this base, since applying them to the running scale would compound them.
void TextFileViewerScreen::pinchStarted() { _baseScale = _scale; }

void TextFileViewerScreen::pinchChanged(double factor)
{
    const double scale = core::pinchScale(_baseScale, factor);
    // An unchanged scale skips the layout, which would otherwise run for each gesture event.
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
