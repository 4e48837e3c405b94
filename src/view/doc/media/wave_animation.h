#pragma once
// The audio viewer's wave animation: a value running from 0 to 1 in 900 ms and back in
// 900 ms, repeating until stopped. Driven by the application's animation timer.
#include <QAbstractAnimation>

class WaveAnimation : public QAbstractAnimation
{
    Q_OBJECT
public:
    explicit WaveAnimation(QObject *parent = nullptr);

    [[nodiscard]] int duration() const override;
    [[nodiscard]] double value() const { return m_value; }

signals:
    void valueChanged(double value);

protected:
    void updateCurrentTime(int currentTime) override;

private:
    double m_value = 0;
};
