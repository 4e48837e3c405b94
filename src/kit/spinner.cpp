/*
 * Draws a three-quarter ring that a timer turns by 6 degrees every 16 ms, about one turn a second.
 * The timer runs only between the show and hide events, so a hidden spinner costs no repaints.
 */
#include "kit/spinner.h"

#include <QPainter>

namespace kit {

Spinner::Spinner(QWidget *parent, const QColor &color) : QWidget(parent), m_color(color)
{
    setAccessibleName(QStringLiteral("Loading"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 6) % 360;
        update();
    });
}

void Spinner::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void Spinner::showEvent(QShowEvent *event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, 4, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(pen);
    // The 4 px pen reaches 2 px beyond the arc, so the inset keeps the stroke inside the widget.
    const QRectF arc = QRectF(rect()).adjusted(4, 4, -4, -4);
    // drawArc() counts in sixteenths of a degree, anticlockwise; the minus sign makes the ring
    // turn clockwise.
    painter.drawArc(arc, -m_angle * 16, 270 * 16);
}

} // namespace kit
