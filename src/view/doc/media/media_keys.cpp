/*
 * Creates one shortcut for each suitable binding of the screen and passes its activation to the
 * handler, except when Space should press a focused button.
 */
#include "view/doc/media/media_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QShortcut>

MediaKeys::MediaKeys(QWidget *screen, MediaScreen which, Handler handler)
    : QObject(screen), m_screen(screen), m_handler(std::move(handler))
{
    for (const MediaKeyBinding &binding : mediaKeyBindings()) {
        if (!binding.on(which) || binding.key == Qt::Key_Escape)
            continue;
        auto *shortcut = new QShortcut(QKeySequence(QKeyCombination(binding.modifiers, Qt::Key(binding.key))), screen);
        shortcut->setAutoRepeat(binding.repeats());
        // Capturing the binding by reference works because it refers to the static table, not to a
        // loop copy.
        connect(shortcut, &QShortcut::activated, this, [this, &binding] { activated(binding); });
    }
}

void MediaKeys::activated(const MediaKeyBinding &binding)
{
    // Space on a button the keyboard reached presses that button, as everywhere else.
    if (binding.key == Qt::Key_Space) {
        // The shortcut takes Space before the button sees it, so the button is clicked from here.
        // Focus outside this screen leaves Space to the handler.
        auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        if (button && m_screen->isAncestorOf(button) && button->hasFocus()) {
            button->click();
            return;
        }
    }
    m_handler(binding);
}
