/*
 * Shows one of three contents: nothing, a borrowed video surface or a failure label. The show
 * methods meet in setContent(), which stores the state, sets what is visible and calls place(); a
 * resize calls place() again. The surface is only hidden while other content shows.
 */
#include "view/doc/media/video_picture_area.h"

#include "core/media/video_rules.h"
#include "kit/text_style.h"
#include "kit/theme_host.h"

#include <QLabel>
#include <cmath>

VideoPictureArea::VideoPictureArea(QWidget *parent) : QWidget(parent), m_failed(new QLabel(kFailedText, this))
{
    m_failed->setAlignment(Qt::AlignCenter);
    m_failed->setFont(kit::TextStyle{}.font());
    m_failed->setAccessibleName(kFailedText);
    // Run once now and again on each theme change, since the label holds a copy of the colour.
    auto applyColor = [this] {
        QPalette pal = m_failed->palette();
        pal.setColor(QPalette::WindowText, kit::theme().defaultTextColor);
        m_failed->setPalette(pal);
    };
    applyColor();
    connect(&kit::ThemeHost::instance(), &kit::ThemeHost::themeChanged, this, applyColor);
    m_failed->hide();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void VideoPictureArea::showNothing() { setContent(Content::Nothing); }

void VideoPictureArea::showFailed() { setContent(Content::Failed); }

void VideoPictureArea::showPicture(QWidget *surface, double aspectRatio)
{
    if (surface != m_surface) {
        // The former surface stays a child of this area and is merely hidden, as its owner decides
        // when it goes.
        if (m_surface)
            m_surface->hide();
        m_surface = surface;
        if (surface && surface->parentWidget() != this)
            surface->setParent(this);
    }
    // Stored before setContent(), whose place() reads it.
    m_aspect = aspectRatio;
    setContent(surface ? Content::Picture : Content::Nothing);
}

void VideoPictureArea::setContent(Content content)
{
    m_content = content;
    m_failed->setVisible(content == Content::Failed);
    // Needed even for a new surface, because setParent() leaves a widget hidden.
    if (m_surface)
        m_surface->setVisible(content == Content::Picture);
    place();
}

void VideoPictureArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void VideoPictureArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_content == Content::Picture)
        emit doubleClicked();
    QWidget::mouseDoubleClickEvent(event);
}

void VideoPictureArea::place()
{
    // The label fills the whole area, so its alignment centres the text.
    m_failed->setGeometry(rect());
    if (!m_surface || m_content != Content::Picture)
        return;
    const core::image::FitRect fit = core::media::fitAspectRatio(m_aspect, {0, 0, double(width()), double(height())});
    // Whole pixels that stay inside the area.
    const int x = int(std::lround(fit.x)), y = int(std::lround(fit.y));
    // Position and size are rounded separately, so the size is capped by the space left: at x = 1
    // in an area 100 wide, at most 99.
    const QRect target(x, y, std::min(int(std::lround(fit.width)), width() - x),
                       std::min(int(std::lround(fit.height)), height() - y));
    if (m_surface->geometry() != target)
        m_surface->setGeometry(target);
}
