#pragma once
// A transport tile of the audio viewer: a soft-shadow button holding an icon above its label.
// Primary tiles are dark with light content; the others white with dark content. A tile
// without an action neither acts nor sinks and is drawn, shadows included, at 45 % opacity.
#include "kit/soft_button.h"

#include <functional>

class QGraphicsOpacityEffect;

class ControlTile : public kit::SoftButton
{
    Q_OBJECT
public:
    ControlTile(const QString &label, const QString &icon, std::function<void()> onTap, bool enabled, bool isPrimary,
                QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setIcon(const QString &icon);
    void setTileEnabled(bool enabled);

    [[nodiscard]] QString label() const { return text(); }
    [[nodiscard]] QString iconName() const { return m_icon; }
    [[nodiscard]] bool isTileEnabled() const { return m_enabled; }
    [[nodiscard]] bool isPrimary() const { return m_isPrimary; }
    [[nodiscard]] qreal drawnOpacity() const;

    [[nodiscard]] kit::ResolvedStyle resolvedSoftStyle() const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr qreal kDisabledOpacity = 0.45;

protected:
    void paintContent(QPainter &painter, const QRectF &face) override;

private:
    QString m_icon;
    bool m_enabled = true;
    bool m_isPrimary;
    QGraphicsOpacityEffect *m_fade;
};
