/*
 * Declares a widget of fixed size that lets mouse events through and animates itself while shown;
 * its owner only places it and may change its colour.
 */
#pragma once
// An indeterminate circular progress indicator.
#include <QTimer>
#include <QWidget>

namespace kit {

class Spinner : public QWidget
{
    Q_OBJECT
public:
    explicit Spinner(QWidget *parent = nullptr, const QColor &color = QColor::fromRgba(0xFF2196F3));
    void setColor(const QColor &color);
    [[nodiscard]] QColor color() const { return m_color; }
    [[nodiscard]] QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    QTimer m_timer;
    // Degrees turned clockwise, from 0 to 354 in steps of 6.
    int m_angle = 0;
};

} // namespace kit
