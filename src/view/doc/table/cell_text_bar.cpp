/*
 * Shows the current cell's text from the first cell that is not whole until reset().
 */
#include "view/doc/table/cell_text_bar.h"

CellTextBar::CellTextBar(QWidget *parent) : QLineEdit(parent)
{
    setReadOnly(true);
    setAccessibleName(QStringLiteral("Cell text"));
    setMaxLength(kMaxCharacters + 1); // room for the ellipsis of a cut text
    hide();
}

void CellTextBar::follow(const QString &text, bool notWhole)
{
    if (m_shows == Shows::Nothing && !notWhole)
        return;
    m_shows = Shows::CurrentCell;
    // Setting equal text again would drop the reader's selection and cursor position.
    if (text != this->text()) {
        setText(text);
        setCursorPosition(0);
    }
    show();
}

void CellTextBar::reset()
{
    m_shows = Shows::Nothing;
    clear();
    hide();
}
