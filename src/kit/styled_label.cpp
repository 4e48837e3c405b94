/*
 * Keeps the full text apart from the text that QLabel shows, which may be cut. A change of text,
 * style, elide mode or width ends in applyElision(), which cuts again from the full text. The
 * style function is called anew whenever the scaling or the theme changes, so it must be set.
 */
#include "kit/styled_label.h"

#include "kit/scaling.h"
#include "kit/theme_host.h"

#include <QFontMetricsF>
#include <QResizeEvent>

namespace kit {

StyledLabel::StyledLabel(const QString &text, StyleProvider style, QWidget *parent)
    : QLabel(parent), m_fullText(text), m_style(std::move(style))
{
    // Markup in the text is shown as typed, not interpreted.
    setTextFormat(Qt::PlainText);
    connect(&Scaling::instance(), &Scaling::changed, this, &StyledLabel::refreshStyle);
    connect(&ThemeHost::instance(), &ThemeHost::themeChanged, this, &StyledLabel::refreshStyle);
    refreshStyle();
}

void StyledLabel::setFullText(const QString &text)
{
    if (text == m_fullText)
        return;
    m_fullText = text;
    setAccessibleName(text);
    applyElision();
    updateGeometry();
}

void StyledLabel::setElideMode(Qt::TextElideMode mode)
{
    m_elide = mode;
    if (mode != Qt::ElideNone)
        setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
    applyElision();
}

void StyledLabel::setStyleProvider(StyleProvider style)
{
    m_style = std::move(style);
    refreshStyle();
}

void StyledLabel::refreshStyle()
{
    const TextStyle style = m_style();
    setFont(style.font());
    QPalette pal = palette();
    // QLabel draws plain text in the WindowText colour.
    pal.setColor(QPalette::WindowText, style.color.value_or(theme().defaultTextColor));
    setPalette(pal);
    applyElision();
    updateGeometry();
}

QSize StyledLabel::minimumSizeHint() const
{
    if (m_elide == Qt::ElideNone)
        return QLabel::minimumSizeHint();
    // A width of 0 lets the label shrink freely, while the height still keeps one line.
    return {0, QFontMetrics(font()).height()};
}

QSize StyledLabel::sizeHint() const
{
    if (m_elide == Qt::ElideNone)
        return QLabel::sizeHint();
    const QFontMetrics metrics(font());
    // Measured on the full text: a hint taken from the cut text would keep the label from growing
    // back.
    return {metrics.horizontalAdvance(m_fullText), metrics.height()};
}

void StyledLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    applyElision();
}

void StyledLabel::applyElision()
{
    if (m_elide == Qt::ElideNone) {
        setText(m_fullText);
        return;
    }
    setText(QFontMetrics(font()).elidedText(m_fullText, m_elide, width()));
}

} // namespace kit
