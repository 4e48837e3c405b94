#pragma once
// A flat icon button in the toolkit's standard look: 24-pixel icon, press highlight.
#include <QToolButton>

namespace kit {

class IconButton : public QToolButton
{
    Q_OBJECT
public:
    IconButton(const QString &icon, const QString &accessibleName, QWidget *parent = nullptr);
    void setIconColor(const QColor &color);
    void setIconPixelSize(qreal size);

protected:
    bool event(QEvent *event) override;

private:
    void refreshIcon();
    QString m_icon;
    QColor m_color;
    qreal m_size = 24;
};

} // namespace kit
