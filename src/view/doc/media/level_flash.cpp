/*
 * Shows a short text over the host widget at full opacity for a hold period, then fades it out and
 * hides itself. Each flash sets the text, places the label and restarts one clock, whose ticks set
 * the opacity that painting reads. An event filter on the host places the label again when the
 * host is resized.
 */
#include "view/doc/media/level_flash.h"

#include "kit/text_style.h"
#include "kit/theme_host.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>

static_assert(LevelFlash::opacityAt(0) == 1.0 &&
              LevelFlash::opacityAt(LevelFlash::kHoldMs + LevelFlash::kFadeMs) == 0.0);

LevelFlash::LevelFlash(QWidget *host) : QLabel(host)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAlignment(Qt::AlignCenter);
    setFont(kit::TextStyle{.weight = 600, .pixelSize = 13}.font());
    // The clock runs from 0 to 1000 over 1000 ms, so its value is the elapsed time in
    // milliseconds. At 850, opacityAt gives 1 - 150 / 300 = 0.5.
    m_clock.setStartValue(0.0);
    m_clock.setEndValue(double(kHoldMs + kFadeMs));
    m_clock.setDuration(kHoldMs + kFadeMs);
    connect(&m_clock, &QVariantAnimation::valueChanged, this, [this](const QVariant &ms) {
        m_opacity = opacityAt(ms.toDouble());
        update();
    });
    connect(&m_clock, &QVariantAnimation::finished, this, &QWidget::hide);
    host->installEventFilter(this);
    hide();
}

void LevelFlash::flash(const QString &text)
{
    setText(text);
    setAccessibleName(text);
    place();
    raise();
    show();
    m_opacity = 1;
    // Starting a running animation does nothing, so without the stop a second flash would inherit
    // the remaining time of the first.
    m_clock.stop();
    m_clock.start();
    update();
    // A repeated level changes no name, yet the user asked for it again.
    QAccessibleEvent announce(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&announce);
}

bool LevelFlash::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The host must still handle its own resize, so the event is never consumed.
    return false;
}

void LevelFlash::place()
{
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
    const QSize size(text.width() + 2 * kPaddingX, text.height() + 2 * kPaddingY);
    setGeometry(QRect(QPoint((parentWidget()->width() - size.width()) / 2, kTopMargin), size));
}

void LevelFlash::paintEvent(QPaintEvent *)
{
    const kit::SoftTheme &theme = kit::theme();
    QColor fill = theme.defaultTextColor;
    fill.setAlphaF(float(kFillAlpha * fill.alphaF()));
    QPainter p(this);
    p.setOpacity(m_opacity);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.setPen(theme.baseColor);
    p.drawText(rect(), Qt::AlignCenter, text());
}
