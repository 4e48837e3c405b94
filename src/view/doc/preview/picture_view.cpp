#include "view/doc/preview/picture_view.h"

#include "core/image/picture_fit.h"
#include "view/doc/preview/engine_client.h"

#include <QDebug>
#include <QPainter>
#include <QScreen>
#include <QLabel>

PictureView::PictureView(QWidget *parent) : QWidget(parent), m_refusal(new QLabel(this))
{
    setAccessibleName(QStringLiteral("Picture"));
    m_refusal->setAlignment(Qt::AlignCenter);
    m_refusal->setWordWrap(true);
    m_refusal->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_refusal->hide();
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
    m_refusal->hide();
    EngineClient *client = EngineClient::instance();
    if (!client)
        return;
    // Decoded in the engine process, never here; an answer for a path no longer shown is dropped.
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
}

void PictureView::takeDecoded(const DecodedPicture &result)
{
    if (!result.ok()) {
        qDebug().noquote() << "Picture not decoded:" << m_path << result.error;
        m_failed = true;
        // An empty body would look like a picture still coming: it says it will not.
        m_refusal->setText(result.error.isEmpty() ? kRefusedText : kRefusedText + QLatin1Char('\n') + result.error);
        m_refusal->setAccessibleName(m_refusal->text());
        m_refusal->show();
        emit failed();
        return;
    }
    m_picture = result.image;
    m_preview = result.preview;
    relayout();
    emit decoded();
}

QLabel *PictureView::refusal() const { return m_refusal->isHidden() ? nullptr : m_refusal; }

void PictureView::setInset(int inset)
{
    m_inset = inset;
    relayout();
}

void PictureView::setBackground(const QColor &color)
{
    m_background = color;
    // The message stands on this background whatever the theme.
    if (color.isValid()) {
        QPalette palette = m_refusal->palette();
        palette.setColor(QPalette::WindowText, color.lightnessF() > 0.5 ? QColor(0x21, 0x21, 0x21) : QColor(0xEE, 0xEE, 0xEE));
        m_refusal->setPalette(palette);
    }
    update();
}

void PictureView::relayout()
{
    const QRectF area = QRectF(rect()).marginsRemoved(QMarginsF(m_inset, m_inset, m_inset, m_inset));
    const core::image::FitRect fit =
        core::image::fitPicture({m_picture.width(), m_picture.height()}, {area.x(), area.y(), area.width(), area.height()});
    m_target = QRectF(fit.x, fit.y, fit.width, fit.height);
    m_refusal->setGeometry(area.toAlignedRect());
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
