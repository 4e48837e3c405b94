#pragma once
// One read-only, selectable line above the table with the current cell's text in full, for
// a cell the table cannot show whole: its column cuts the text, or the text is wider than the view. Once it has
// appeared it stays for that table and follows the current cell, so the table moves down at most once rather than with
// every cell; a new table or an empty selection hides it again.
#include <QLineEdit>

class CellTextBar : public QLineEdit
{
    Q_OBJECT
public:
    enum class Shows { Nothing, CurrentCell };
    // A longer text shows its beginning: laying out a giant cell in one line would stall the window.
    static constexpr int kMaxCharacters = 10000;

    explicit CellTextBar(QWidget *parent = nullptr);

    // The current cell moved or its column changed width.
    void follow(const QString &text, bool notWhole);
    void reset();
    [[nodiscard]] Shows shows() const { return m_shows; }

private:
    Shows m_shows = Shows::Nothing;
};
