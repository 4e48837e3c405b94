#pragma once
// The go-to-page field of the PDF view: Enter hands over its text, Esc or leaving it closes it.
// A text that is not a page number is refused in place: the field stays, marked, text selected.
#include "kit/command_field.h"

class PdfPageField : public kit::CommandField
{
    Q_OBJECT
public:
    explicit PdfPageField(QWidget *parent);

    // Shows the field over the label's place with `current` selected, and takes the focus.
    void open(int current, int count);
    void refuse();
    [[nodiscard]] bool isRefused() const { return m_refused; }
    // Hides it and says so; nothing when it is not shown.
    void close();

signals:
    void submitted(const QString &text);
    void closed();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void setRefused(bool refused);

    bool m_refused = false;
};
