#pragma once
// A one-line field that acts on its own keys: Enter and Return accept, Shift with either steps
// back, Esc asks to close. Those keys never reach a window shortcut while the field has focus,
// so Esc closes the field instead of leaving the screen.
#include <QLineEdit>

namespace kit {

class CommandField : public QLineEdit
{
    Q_OBJECT
public:
    explicit CommandField(QWidget *parent = nullptr);

signals:
    void accepted();
    void steppedBack();
    void closeRequested();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace kit
