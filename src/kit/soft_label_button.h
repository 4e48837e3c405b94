#pragma once
// A soft-shadow button with an optional leading icon and a text label.
#include "kit/soft_button.h"
#include "kit/text_style.h"

#include <QMargins>
#include <functional>

namespace kit {

class SoftLabelButton : public SoftButton
{
    Q_OBJECT
public:
    struct Look {
        QString icon;                         // empty: no icon
        std::function<qreal()> iconSize;      // logical pixels, recomputed on rescale
        QColor iconColor = QColor::fromRgba(0xFF000000);
        qreal gap = 4;
        std::function<TextStyle()> label;
        QMarginsF padding{18, 10, 18, 10};
    };
    SoftLabelButton(const QString &text, Look look, const SoftStyle &style, QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintContent(QPainter &painter, const QRectF &face) override;

private:
    void restyle();
    Look m_look;
    QFont m_font;
    QColor m_textColor;
    qreal m_iconSize = 0;
};

} // namespace kit
