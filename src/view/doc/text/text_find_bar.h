#pragma once
// The text view's find field, at its top right, with the "k of n" count beside it, which
// a screen reader reads as the count label's description. Typing hands over the text at
// once; Enter and Shift+Enter ask for the next and previous match; Esc asks to close.
#include "kit/command_field.h"

#include <QWidget>

class QLabel;

class TextFindBar : public QWidget
{
    Q_OBJECT
public:
    explicit TextFindBar(QWidget *parent);

    // Shows the bar with its text selected and takes the focus.
    void open();
    void setCountText(const QString &text);
    [[nodiscard]] kit::CommandField *field() const { return m_field; }
    [[nodiscard]] QLabel *countLabel() const { return m_count; }

    static constexpr int kMargin = 12;

signals:
    void textChanged(const QString &text);
    void next();
    void previous();
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    kit::CommandField *m_field;
    QLabel *m_count;
};
