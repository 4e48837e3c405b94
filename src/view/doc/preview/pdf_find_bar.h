#pragma once
// The PDF view's find field, at its top right, with the "k of n" count. Typing hands over the
// text at once; Enter and Shift+Enter ask for the next and previous match; Esc closes it.
#include "kit/command_field.h"

#include <QWidget>

class QLabel;

class PdfFindBar : public QWidget
{
    Q_OBJECT
public:
    explicit PdfFindBar(QWidget *parent);

    // Shows the bar with its text selected and takes the focus.
    void open();
    // `current` 1-based, 0 for none.
    void setCount(int current, int total);
    [[nodiscard]] kit::CommandField *field() const { return m_field; }
    [[nodiscard]] QString countText() const;

    static constexpr int kMargin = 12;

signals:
    void textChanged(const QString &text);
    void next();
    void previous();
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    kit::CommandField *m_field;
    QLabel *m_count;
};
