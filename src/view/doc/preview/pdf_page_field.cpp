/*
 * A page-number entry that hands its text out unchecked and leaves the verdict to its owner, who
 * may call refuse() to tint it and select the text for another try. Submitting does not close it;
 * Esc or losing the focus does.
 */
#include "view/doc/preview/pdf_page_field.h"

#include "kit/soft_theme.h"

#include <QFocusEvent>

namespace {
constexpr int kWidth = 120;
} // namespace

PdfPageField::PdfPageField(QWidget *parent) : kit::CommandField(parent)
{
    setAccessibleName(QStringLiteral("Go to page"));
    setAlignment(Qt::AlignCenter);
    setFixedWidth(kWidth);
    hide();
    connect(this, &kit::CommandField::accepted, this, [this] { emit submitted(text()); });
    connect(this, &kit::CommandField::steppedBack, this, [this] { emit submitted(text()); });
    connect(this, &kit::CommandField::closeRequested, this, [this] {
        parentWidget()->setFocus(Qt::OtherFocusReason); // closes it on the way out
        close();
    });
    // textEdited reports the user's edits but not setText(), so the tint goes as soon as the user
    // corrects the number.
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
    // An empty palette drops the tint and returns to the inherited colours.
    setPalette(refused ? pal : QPalette());
    setAccessibleDescription(refused ? QStringLiteral("Not a page number") : QString());
}

void PdfPageField::close()
{
    // Hiding can itself move the focus and lead back here; this check keeps closed() to one signal
    // per closing.
    if (isHidden())
        return;
    hide();
    emit closed();
}

void PdfPageField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // The field's own context menu takes the focus as a popup and must not close it.
    if (event->reason() != Qt::PopupFocusReason)
        close();
}
