#include "view/doc/preview/pdf_find_bar.h"

#include "kit/soft_theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace {
constexpr int kFieldWidth = 200;
constexpr int kCountWidth = 80;
constexpr qreal kRadius = 6;
} // namespace

PdfFindBar::PdfFindBar(QWidget *parent) : QWidget(parent)
{
    m_field = new QLineEdit(this);
    m_field->setAccessibleName(QStringLiteral("Find"));
    m_field->setPlaceholderText(QStringLiteral("Find"));
    m_field->setFixedWidth(kFieldWidth);
    m_field->setClearButtonEnabled(true);
    m_field->installEventFilter(this);
    m_count = new QLabel(this);
    m_count->setAccessibleName(QStringLiteral("Matches"));
    m_count->setAlignment(Qt::AlignCenter);
    m_count->setMinimumWidth(kCountWidth);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(m_field);
    layout->addWidget(m_count);
    connect(m_field, &QLineEdit::textChanged, this, &PdfFindBar::textChanged);
    setCount(0, 0);
    hide();
}

void PdfFindBar::open()
{
    adjustSize();
    show();
    raise();
    m_field->selectAll();
    m_field->setFocus(Qt::ShortcutFocusReason);
}

void PdfFindBar::setCount(int current, int total)
{
    m_count->setText(QStringLiteral("%1 of %2").arg(current).arg(total));
    m_count->setAccessibleDescription(m_count->text());
}

QString PdfFindBar::countText() const { return m_count->text(); }

bool PdfFindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        event->accept(); // Esc closes the bar, not the screen
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Escape) {
        hide();
        emit closed();
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (key->modifiers().testFlag(Qt::ShiftModifier))
            emit previous();
        else
            emit next();
        return true;
    }
    return false;
}

void PdfFindBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kit::colors::kGrey100));
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}
