/*
 * Lays out the find field and its count, and turns the field's signals into the bar's own. It does
 * no searching itself: the owner receives the text and the steps, and reports back through
 * setCount(). The bar starts hidden, open() shows it, and the field's close request hides it.
 */
#include "view/doc/preview/pdf_find_bar.h"

#include "kit/soft_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {
constexpr int kFieldWidth = 200;
constexpr int kCountWidth = 80;
constexpr qreal kRadius = 6;
} // namespace

PdfFindBar::PdfFindBar(QWidget *parent) : QWidget(parent)
{
    m_field = new kit::CommandField(this);
    m_field->setAccessibleName(QStringLiteral("Find"));
    m_field->setPlaceholderText(QStringLiteral("Find"));
    m_field->setFixedWidth(kFieldWidth);
    m_field->setClearButtonEnabled(true);
    m_count = new QLabel(this);
    m_count->setAccessibleName(QStringLiteral("Matches"));
    m_count->setAlignment(Qt::AlignCenter);
    m_count->setMinimumWidth(kCountWidth);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(m_field);
    layout->addWidget(m_count);
    connect(m_field, &QLineEdit::textChanged, this, &PdfFindBar::textChanged);
    connect(m_field, &kit::CommandField::accepted, this, &PdfFindBar::next);
    connect(m_field, &kit::CommandField::steppedBack, this, &PdfFindBar::previous);
    connect(m_field, &kit::CommandField::closeRequested, this, [this] {
        // Hidden before the signal, so that a listener already finds the bar gone.
        hide();
        emit closed();
    });
    setCount(0, 0);
    hide();
}

void PdfFindBar::open()
{
    adjustSize();
    show();
    // Brings the bar above its sibling widgets. Selecting the old text lets the next typing
    // replace it.
    raise();
    m_field->selectAll();
    m_field->setFocus(Qt::ShortcutFocusReason);
}

void PdfFindBar::setCount(int current, int total)
{
    // The third of 17 matches reads "3 of 17", and no matches "0 of 0".
    m_count->setText(QStringLiteral("%1 of %2").arg(current).arg(total));
    m_count->setAccessibleDescription(m_count->text());
}

QString PdfFindBar::countText() const { return m_count->text(); }

void PdfFindBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kit::colors::kGrey100));
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}
