#pragma once
// A soft-shadow button that shows one icon inside a uniform inner margin.
#include "kit/soft_button.h"

#include <optional>

namespace kit {

class SoftIconButton : public SoftButton
{
    Q_OBJECT
public:
    SoftIconButton(const QString &icon, const QString &accessibleName, const SoftStyle &style, QWidget *parent = nullptr);

    // Without a colour the icon is black at 54 %, in the theme's ink on a face of the theme's colour.
    void setIconSpec(const QString &icon, qreal size, std::optional<QColor> color = std::nullopt);
    void setPadding(qreal padding);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintContent(QPainter &painter, const QRectF &face) override;

private:
    QString m_icon;
    qreal m_iconSize = 24;
    std::optional<QColor> m_iconColor;
    qreal m_padding = 12;
};

} // namespace kit
