/*
 * Slides a panel over its parent, driven by one progress value from 0 (shut) to 1 (open). The open
 * and close calls set the flag and then either animate from the present progress or jump to the
 * end; both ways lead to applyProgress, which places the panel and asks for a repaint in which
 * scrim and shadow fade by the same value. When animated, hiding waits for the end of the slide.
 */
#include "kit/side_drawer.h"

#include "kit/soft_theme.h"
#include "kit/theme_host.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace kit {
namespace {
constexpr QRgb kScrim = 0x8A000000;
constexpr int kShadowReach = 16;      // how far the panel's shadow falls beside it
constexpr double kShadowStrength = 0.6;
}

// The parent must not be null: it is watched for resizes, and its rectangle sets the drawer's
// geometry.
SideDrawer::SideDrawer(QWidget *parent) : QWidget(parent), m_panel(new QWidget(this))
{
    m_panel->setAutoFillBackground(true);
    m_panel->setAccessibleName(QStringLiteral("Navigation drawer"));
    m_layout = new QVBoxLayout(m_panel);
    m_layout->setContentsMargins(0, 8, 0, 8);
    m_layout->setSpacing(0);
    auto applyColour = [this] {
        QPalette pal = m_panel->palette();
        pal.setColor(QPalette::Window, theme().baseColor);
        m_panel->setPalette(pal);
    };
    applyColour();
    connect(&ThemeHost::instance(), &ThemeHost::themeChanged, this, applyColour);
    m_slide.setDuration(kSlideMs);
    m_slide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { applyProgress(v.toDouble()); });
    connect(&m_slide, &QVariantAnimation::finished, this, [this] {
        // Both directions end here, so the flag tells a finished close from a finished open.
        if (!m_open)
            hide();
    });
    parent->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

void SideDrawer::open()
{
    if (m_open)
        return;
    m_open = true;
    // The parent may have been resized while the drawer was hidden, which eventFilter ignores.
    setGeometry(parentWidget()->rect());
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    m_slide.stop();
    if (m_animated) {
        // Starting from the present progress lets a half-closed drawer turn back, for example from
        // 0.4 to 1, without a jump.
        m_slide.setStartValue(m_progress);
        m_slide.setEndValue(1.0);
        m_slide.start();
    } else {
        applyProgress(1.0);
    }
    emit openChanged(true);
}

void SideDrawer::close()
{
    if (!m_open)
        return;
    m_open = false;
    m_slide.stop();
    if (m_animated) {
        m_slide.setStartValue(m_progress);
        m_slide.setEndValue(0.0);
        m_slide.start();
    } else {
        applyProgress(0.0);
        hide();
    }
    emit openChanged(false);
}

void SideDrawer::applyProgress(double progress)
{
    m_progress = progress;
    // Leaves at least 56 of scrim to click on: a drawer 400 wide gets the full 304, one 300 wide
    // gets 244, and one narrower than 56 gets 0.
    const int width = std::min(kWidth, std::max(0, this->width() - 56));
    m_panel->setGeometry(int(-width * (1.0 - progress)), 0, width, height());
    update();
}

void SideDrawer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor scrim = QColor::fromRgba(kScrim);
    scrim.setAlphaF(float(scrim.alphaF() * m_progress));
    painter.fillRect(rect(), scrim);
    // The panel casts its shadow on the screen beside it, as the soft surfaces do.
    const QRect beside(m_panel->geometry().right() + 1, m_panel->y(), kShadowReach, m_panel->height());
    QColor dark = theme().darkShadow;
    dark.setAlphaF(float(dark.alphaF() * kShadowStrength * m_progress));
    QColor clear = dark;
    clear.setAlpha(0);
    QLinearGradient fall(beside.left(), 0, beside.right() + 1, 0);
    fall.setColorAt(0, dark);
    fall.setColorAt(1, clear);
    painter.fillRect(beside, fall);
}

void SideDrawer::mousePressEvent(QMouseEvent *event)
{
    // Presses that the panel's children leave unhandled also arrive here, so the position decides
    // whether to close.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        close();
}

void SideDrawer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

bool SideDrawer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        setGeometry(parentWidget()->rect());
        applyProgress(m_progress);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kit
