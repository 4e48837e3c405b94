#pragma once
// A side drawer that slides in from the left over its parent, with a scrim behind it
// that closes it on a click. Rows are added to its panel's layout from the top.
#include <QVariantAnimation>
#include <QWidget>

class QVBoxLayout;

namespace kit {

class SideDrawer : public QWidget
{
    Q_OBJECT
public:
    explicit SideDrawer(QWidget *parent);

    [[nodiscard]] QVBoxLayout *panelLayout() const { return m_layout; }
    [[nodiscard]] QWidget *panel() const { return m_panel; }
    [[nodiscard]] bool isOpen() const { return m_open; }
    void open();
    void close();
    void setAnimated(bool animated) { m_animated = animated; }

    static constexpr int kWidth = 304;
    static constexpr int kSlideMs = 250;

signals:
    void openChanged(bool open);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyProgress(double progress);

    QWidget *m_panel;
    QVBoxLayout *m_layout;
    QVariantAnimation m_slide;
    double m_progress = 0;
    bool m_open = false;
    bool m_animated = true;
};

} // namespace kit
