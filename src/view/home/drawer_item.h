#pragma once
// One drawer row: a leading icon (or an icon-sized space) and a label in the handwriting font.
#include <QAbstractButton>

class DrawerItem : public QAbstractButton
{
    Q_OBJECT
public:
    DrawerItem(const QString &label, const QString &icon, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_icon;
    bool m_hovered = false;
};
