#include "kit/find_bar.h"

#include "kit/soft_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace kit {
namespace {
constexpr int kFieldWidth = 200;
constexpr int kCountWidth = 80;
constexpr qreal kRadius = 6;
} // namespace

FindBar::FindBar(const QString &fieldName, QWidget *parent)
    : QWidget(parent), m_field(new CommandField(this)), m_count(new QLabel(this))
{
    setCursor(Qt::ArrowCursor); // not a text's I-beam
    m_field->setAccessibleName(fieldName);
    m_field->setPlaceholderText(tr("Find"));
    m_field->setFixedWidth(kFieldWidth);
    m_field->setClearButtonEnabled(true);
    // The field's own clear button comes without a name.
    for (QToolButton *button : m_field->findChildren<QToolButton *>())
        button->setAccessibleName(tr("Clear the search"));
    m_count->setTextFormat(Qt::PlainText);
    m_count->setAccessibleName(tr("Matches"));
    m_count->setAlignment(Qt::AlignCenter);
    m_count->setMinimumWidth(kCountWidth);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(m_field);
    layout->addWidget(m_count);
    connect(m_field, &QLineEdit::textChanged, this, &FindBar::textChanged);
    connect(m_field, &CommandField::accepted, this, &FindBar::next);
    connect(m_field, &CommandField::steppedBack, this, &FindBar::previous);
    connect(m_field, &CommandField::closeRequested, this, &FindBar::closeRequested);
    hide();
}

void FindBar::open()
{
    adjustSize();
    show();
    raise();
    m_field->selectAll();
    m_field->setFocus(Qt::ShortcutFocusReason);
}

void FindBar::setCountText(const QString &text)
{
    if (text == m_count->text())
        return; // a screen reader hears the count once per change, not per search step
    m_count->setText(text);
    // A name set on a label hides its text from a reader: the count goes into the name.
    // "No matches" already says what it counts.
    const bool counted = !text.isEmpty() && text.front().isDigit();
    m_count->setAccessibleName(text.isEmpty() ? tr("Matches") : counted ? tr("Matches: %1").arg(text) : text);
    m_count->setAccessibleDescription(text);
    // The field keeps the focus while the count changes; a reader announces its description.
    m_field->setAccessibleDescription(text);
    // "1 of 250000" needs more room than the bar opened with; it does not shrink back while open.
    if (sizeHint().width() > width())
        adjustSize();
}

QString FindBar::countText() const { return m_count->text(); }

void FindBar::paintEvent(QPaintEvent *)
{
    // The window keeps a light palette in either variant: the field and the count read on this.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kit::colors::kGrey100));
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

} // namespace kit
