/*
 * Splits the work between relayout(), which prepares the scaled cover, the label's font and its
 * lines for the current size, and paintContent(), which draws them. A resize runs relayout(), and
 * so does a paint that finds the cover made for another pixel ratio. Without a cover the card
 * shows a grey face with an icon, and the label goes on top in both cases.
 */
#include "view/home/document_card.h"

#include "core/layout/home_grid.h"
#include "generated/assets.h"
#include "kit/icons.h"
#include "kit/text_style.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QResizeEvent>

namespace {
constexpr qreal kLabelInset = 8;
constexpr qreal kFallbackIconSize = 48;
constexpr int kMaxLabelLines = 2;
} // namespace

DocumentCard::DocumentCard(const QString &asset, const QString &icon, const QString &name, QWidget *parent)
    : SoftButton(
          {.color = QColor::fromRgba(kit::colors::kWhite), .depth = kDepth, .intensity = 0.9, .cornerRadius = 12},
          parent),
      m_asset(asset), m_icon(icon)
{
    setText(name);
    setAccessibleName(name);
}

void DocumentCard::resizeEvent(QResizeEvent *event)
{
    SoftButton::resizeEvent(event);
    relayout();
}

void DocumentCard::relayout()
{
    // The cover picture and the label lines are made once per size, not per paint.
    const QPixmap source = Assets::load(m_asset);
    const qreal dpr = devicePixelRatioF();
    if (!source.isNull() && !size().isEmpty()) {
        // Scaled in device pixels: a card 150 wide at ratio 2 needs 300.
        const QSize target = (QSizeF(size()) * dpr).toSize();
        QPixmap scaled = source.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // Expanding fills the target and may overshoot in one direction, so the surplus is cut
        // equally from both sides: 200 scaled for a target of 100 starts at 50.
        const QRect crop((scaled.width() - target.width()) / 2, (scaled.height() - target.height()) / 2, target.width(),
                         target.height());
        m_cover = scaled.copy(crop);
        // Without the ratio the cover would count as larger in logical pixels, and the check in
        // paintContent() would lay out again on every paint at other ratios.
        m_cover.setDevicePixelRatio(dpr);
    } else {
        m_cover = QPixmap();
    }

    m_labelSize = core::cardLabelPixelSize(height());
    m_font = kit::TextStyle{.family = kit::kHandwritingFamily, .weight = 500, .pixelSize = m_labelSize}.font();
    const QFontMetricsF metrics(m_font);
    m_lineHeight = metrics.lineSpacing();
    // A card narrower than both insets gives 0, not a negative line width.
    const qreal width = std::max<qreal>(0, this->width() - 2 * kLabelInset);
    m_lines.clear();
    QTextLayout layout(text(), m_font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (m_lines.size() < kMaxLabelLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const QString part = text().mid(line.textStart(), line.textLength());
        // On the last permitted line with text still left, everything from the line's start goes
        // to the eliding, not just the part that fitted; otherwise there would be nothing to cut
        // and no ellipsis.
        if (m_lines.size() == kMaxLabelLines - 1 && line.textStart() + line.textLength() < text().size()) {
            m_lines << metrics.elidedText(text().mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        // The line may end with the space it was broken at, which would push the centred text off
        // the middle.
        m_lines << part.trimmed();
    }
    layout.endLayout();
}

void DocumentCard::paintContent(QPainter &painter, const QRectF &face)
{
    // Moved to a screen of another ratio: make the cover again rather than let the painter magnify.
    if (!m_cover.isNull() && !qFuzzyCompare(m_cover.devicePixelRatio(), devicePixelRatioF()))
        relayout();
    if (!m_cover.isNull()) {
        painter.drawPixmap(face, m_cover, QRectF(m_cover.rect()));
    } else {
        painter.fillRect(face, QColor::fromRgba(kit::colors::kGrey100));
        const QPixmap icon =
            kit::Icons::pixmap(m_icon, kFallbackIconSize, QColor::fromRgba(kit::colors::kBlack54), devicePixelRatioF());
        kit::Icons::draw(painter,
                         QRectF(face.center() - QPointF(kFallbackIconSize / 2, kFallbackIconSize / 2),
                                QSizeF(kFallbackIconSize, kFallbackIconSize)),
                         icon);
    }
    painter.setFont(m_font);
    painter.setPen(QColor::fromRgba(kit::colors::kBlack));
    // Counted up from the bottom, so one line or two end at the same inset: with the face's bottom
    // at 200 and two lines of 20, the first starts at 152.
    qreal y = face.bottom() - kLabelInset - m_lines.size() * m_lineHeight;
    for (const QString &line : m_lines) {
        painter.drawText(QRectF(face.left() + kLabelInset, y, face.width() - 2 * kLabelInset, m_lineHeight),
                         Qt::AlignHCenter | Qt::AlignVCenter, line);
        y += m_lineHeight;
    }
}
