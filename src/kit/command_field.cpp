/*
 * Claims Esc, Return and Enter in two steps, first as a shortcut override and then as a key press
 * that becomes a signal.
 */
#include "kit/command_field.h"

#include <QKeyEvent>

namespace kit {

namespace {
bool isOwnKey(const QKeyEvent *event)
{
    const int key = event->key();
    return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
}
} // namespace

CommandField::CommandField(QWidget *parent) : QLineEdit(parent) {}

bool CommandField::event(QEvent *event)
{
    // Accepting the override makes Qt deliver the key to keyPressEvent instead of firing a
    // shortcut.
    if (event->type() == QEvent::ShortcutOverride && isOwnKey(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void CommandField::keyPressEvent(QKeyEvent *event)
{
    if (!isOwnKey(event))
        return QLineEdit::keyPressEvent(event);
    event->accept();
    // Tested before Shift, so Shift+Esc closes too.
    if (event->key() == Qt::Key_Escape)
        emit closeRequested();
    else if (event->modifiers().testFlag(Qt::ShiftModifier))
        emit steppedBack();
    else
        emit accepted();
}

} // namespace kit
