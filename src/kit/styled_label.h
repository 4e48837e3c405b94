#pragma once
// A label whose style is recomputed whenever the window's width or the theme changes.
// With eliding on it shows one line cut with an ellipsis.
#include "kit/text_style.h"

#include <QLabel>
#include <functional>

namespace kit {

class StyledLabel : public QLabel
{
    Q_OBJECT
public:
    using StyleProvider = std::function<TextStyle()>;
    StyledLabel(const QString &text, StyleProvider style, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    [[nodiscard]] QString fullText() const { return m_fullText; }
    void setElideMode(Qt::TextElideMode mode);
    void setStyleProvider(StyleProvider style);
    void refreshStyle();

    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyElision();

    QString m_fullText;
    StyleProvider m_style;
    Qt::TextElideMode m_elide = Qt::ElideNone;
};

} // namespace kit
