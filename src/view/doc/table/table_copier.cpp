#include "view/doc/table/table_copier.h"

#include <QApplication>
#include <QClipboard>
#include <QFutureWatcher>
#include <QLabel>
#include <QMimeData>
#include <QtConcurrent/QtConcurrentRun>

namespace {

constexpr int kProgressTickMs = 100;

} // namespace

TableCopier::TableCopier(QWidget *view) : QObject(view), m_label(new QLabel(view))
{
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->hide();
    m_workers.setMaxThreadCount(2); // a cancelled copy may still be winding down beside the new one
    m_progressTimer.setInterval(kProgressTickMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &TableCopier::showProgress);
}

TableCopier::~TableCopier() { cancel(); }

void TableCopier::handOver(Texts texts)
{
    // Both payloads were made on the worker; handing them over copies nothing. The text stays
    // UTF-8 until a reader asks for it in another form.
    auto *mime = new QMimeData;
    mime->setData(kPlainMimeType, texts.tsv);
    mime->setData(kCsvMimeType, texts.csv);
    Texts previous = std::exchange(m_handedOver, std::move(texts));
    QApplication::clipboard()->setMimeData(mime);
    // The clipboard has let go of the previous copy; its hundreds of megabytes are freed on a
    // worker, not between two frames.
    m_workers.start([previous = std::move(previous)]() mutable { previous = {}; });
}

void TableCopier::cancel()
{
    if (m_progress)
        m_progress->cancelled.store(true);
    m_progress.reset();
    m_progressTimer.stop();
    if (m_label)
        m_label->hide();
    m_state = State::Idle;
}

void TableCopier::copy(std::shared_ptr<const core::TableSource> source, core::GridRect cells)
{
    cancel();
    if (!source || cells.empty())
        return;
    auto progress = std::make_shared<core::CopyProgress>();
    m_progress = progress;
    m_rows = cells.rows();
    m_state = State::Copying;
    const int job = ++m_job;
    QTimer::singleShot(kQuietMs, this, [this, job] {
        if (job == m_job && m_state == State::Copying) {
            showProgress();
            m_progressTimer.start();
        }
    });
    auto *watcher = new QFutureWatcher<Texts>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, job] {
        watcher->deleteLater();
        Texts texts = watcher->result();
        if (job != m_job || texts.cancelled)
            return;
        cancel();
        handOver(std::move(texts));
        emit copied();
    });
    watcher->setFuture(QtConcurrent::run(&m_workers, [source = std::move(source), cells, progress] {
        Texts texts;
        std::optional<core::CopiedCells<QByteArray>> copied = core::copyCells<QByteArray>(*source, cells, *progress);
        if (!copied)
            return texts;
        texts.tsv = std::move(copied->tsv);
        texts.csv = std::move(copied->csv);
        texts.cancelled = progress->cancelled.load();
        return texts;
    }));
}

void TableCopier::showProgress()
{
    if (!m_progress || !m_label)
        return;
    const std::size_t done = m_progress->rowsDone.load(std::memory_order_relaxed);
    const int percent = m_rows ? int(std::min<std::size_t>(100, done * 100 / m_rows)) : 0;
    const QString text = tr("Copying cells… %1%").arg(percent);
    m_label->setText(text);
    m_label->setAccessibleName(text);
    m_label->show();
}
