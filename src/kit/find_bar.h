#pragma once
// A viewer's find field, at its top right, with the "k of n" count beside it, which a screen
// reader reads in the count label's name ("Matches: k of n") and in the field's description. Typing hands over the text at once; Enter
// and Shift+Enter ask for the next and previous match; Esc asks to close.
#include "kit/command_field.h"

#include <QWidget>

class QLabel;

namespace kit {

class FindBar : public QWidget
{
    Q_OBJECT
public:
    FindBar(const QString &fieldName, QWidget *parent);

    // Shows the bar with its text selected and takes the focus.
    void open();
    void setCountText(const QString &text);
    [[nodiscard]] CommandField *field() const { return m_field; }
    [[nodiscard]] QLabel *countLabel() const { return m_count; }
    [[nodiscard]] QString countText() const;

    static constexpr int kMargin = 12;

signals:
    void textChanged(const QString &text);
    void next();
    void previous();
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CommandField *m_field;
    QLabel *m_count;
};

} // namespace kit
