#include "view/doc/preview/pdf_page_field.h"

#include "kit/soft_theme.h"

#include <QKeyEvent>

namespace {
constexpr int kWidth = 120;
} // namespace

PdfPageField::PdfPageField(QWidget *parent) : QLineEdit(parent)
{
    setAccessibleName(QStringLiteral("Go to page"));
    setAlignment(Qt::AlignCenter);
    setFixedWidth(kWidth);
    hide();
    connect(this, &QLineEdit::returnPressed, this, [this] { emit submitted(text()); });
    connect(this, &QLineEdit::textEdited, this, [this] { setRefused(false); });
}

void PdfPageField::open(int current, int count)
{
    setPlaceholderText(QStringLiteral("1 - %1").arg(count));
    setText(QString::number(current));
    setRefused(false);
    adjustSize();
    show();
    raise();
    selectAll();
    setFocus(Qt::ShortcutFocusReason);
}

void PdfPageField::refuse()
{
    setRefused(true);
    selectAll();
}

void PdfPageField::setRefused(bool refused)
{
    if (refused == m_refused)
        return;
    m_refused = refused;
    QPalette pal = palette();
    if (refused)
        pal.setColor(QPalette::Base, QColor::fromRgba(kit::colors::kRedTint));
    setPalette(refused ? pal : QPalette());
    setAccessibleDescription(refused ? QStringLiteral("Not a page number") : QString());
}

void PdfPageField::close()
{
    if (isHidden())
        return;
    hide();
    emit closed();
}

bool PdfPageField::event(QEvent *event)
{
    // Esc closes the field; it must not reach the window's back shortcut.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void PdfPageField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        parentWidget()->setFocus(Qt::OtherFocusReason); // closes it on the way out
        close();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void PdfPageField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        close();
}
