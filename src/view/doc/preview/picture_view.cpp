#include "view/doc/preview/picture_view.h"

#include "core/image/picture_fit.h"
#include "view/doc/preview/engine_client.h"

#include <QDebug>
#include <QPainter>
#include <QScreen>
#include <QtConcurrent>

PictureView::PictureView(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Picture"));
    allowBudgetSizedPictures();
}

void PictureView::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    m_picture = {};
    m_preview = {};
    m_shown = {};
    m_failed = false;
    relayout();
    if (EngineClient *client = EngineClient::instance(); client && client->isAvailable()) {
        // Decoded in the engine process; an answer for a path no longer shown is dropped.
        // Before its first layout the view's own size means nothing; the screen bounds what it
        // can become, and a larger area only makes the reduced copy larger.
        const QSizeF area = isVisible() || !screen()
            ? QRectF(rect()).marginsRemoved(QMarginsF(m_inset, m_inset, m_inset, m_inset)).size()
            : QSizeF(screen()->availableSize());
        const QSize device = (area * devicePixelRatioF()).toSize();
        client->decodePicture(path, device, this, [this, path](const DecodedPicture &result) {
            if (path == m_path)
                takeDecoded(result);
        });
        return;
    }
    if (m_watcher) {
        // A decode in flight for the old path: its result is dropped with its watcher.
        m_watcher->disconnect(this);
        connect(m_watcher, &QFutureWatcherBase::finished, m_watcher, &QObject::deleteLater);
    }
    m_watcher = new QFutureWatcher<DecodedPicture>(this);
    auto *watcher = m_watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        const DecodedPicture result = watcher->result();
        watcher->deleteLater();
        m_watcher = nullptr;
        takeDecoded(result);
    });
    watcher->setFuture(QtConcurrent::run([path] { return decodePicture(path); }));
}

void PictureView::takeDecoded(const DecodedPicture &result)
{
    if (!result.ok()) {
        qDebug().noquote() << "Picture not decoded:" << m_path << result.error;
        m_failed = true;
        emit failed();
        return;
    }
    m_picture = result.image;
    m_preview = result.preview;
    relayout();
    emit decoded();
}

void PictureView::setInset(int inset)
{
    m_inset = inset;
    relayout();
}

void PictureView::setBackground(const QColor &color)
{
    m_background = color;
    update();
}

void PictureView::relayout()
{
    const QRectF area = QRectF(rect()).marginsRemoved(QMarginsF(m_inset, m_inset, m_inset, m_inset));
    const core::image::FitRect fit =
        core::image::fitPicture({m_picture.width(), m_picture.height()}, {area.x(), area.y(), area.width(), area.height()});
    m_target = QRectF(fit.x, fit.y, fit.width, fit.height);
    prepareShown();
    update();
}

void PictureView::prepareShown()
{
    // Scaled once per size, so painting is a plain copy.
    if (m_picture.isNull() || m_target.isEmpty()) {
        m_shown = {};
        return;
    }
    const qreal dpr = devicePixelRatioF();
    const QSize device = (m_target.size() * dpr).toSize();
    // The reduced copy serves while it is at least as large as what shows.
    const bool previewServes = !m_preview.isNull() && m_preview.width() >= device.width()
                            && m_preview.height() >= device.height();
    const QImage &source = previewServes ? m_preview : m_picture;
    if (device == source.size()) {
        m_shown = source;
    } else if (device.width() > 0 && device.height() > 0) {
        m_shown = source.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    m_shown.setDevicePixelRatio(dpr);
}

void PictureView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void PictureView::paintEvent(QPaintEvent *)
{
    // Moved to a screen of another ratio: scale again rather than let the painter magnify.
    if (!m_shown.isNull() && !qFuzzyCompare(m_shown.devicePixelRatio(), devicePixelRatioF()))
        prepareShown();
    QPainter painter(this);
    if (m_background.isValid())
        painter.fillRect(rect(), m_background);
    if (!m_shown.isNull())
        painter.drawImage(m_target.topLeft(), m_shown);
    emit painted(!m_shown.isNull());
}
