#pragma once
// The look the audio viewer's Repeat and speed chips share: a soft-shadow surface with an
// icon and a label centred in a row; active chips are pale blue and sunken, inactive ones
// grey and raised. A click anywhere acts; the chip does not sink while pressed.
#include "kit/soft_surface.h"

#include <QAbstractButton>

class MediaChip : public QAbstractButton, public kit::SoftShadowSource
{
    Q_OBJECT
public:
    MediaChip(const QString &label, const QString &icon, bool isActive, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setActive(bool active);
    [[nodiscard]] QString label() const { return text(); }
    [[nodiscard]] QString iconName() const { return m_icon; }
    [[nodiscard]] bool isActive() const { return m_isActive; }

    [[nodiscard]] kit::SoftStyle softStyle() const;
    [[nodiscard]] kit::ResolvedStyle resolvedSoftStyle() const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr QRgb kActiveFill = 0xFFEAF2FF;

protected:
    // The icon's colour in the current state.
    [[nodiscard]] virtual QColor iconColor() const;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QString m_icon;
    bool m_isActive;
};
