#pragma once
// A catalogue card: the kind's picture covering a white soft-shadow card, its name on top.
#include "kit/soft_button.h"

#include <QPixmap>
#include <QTextLayout>
#include <memory>
#include <vector>

class DocumentCard : public kit::SoftButton
{
    Q_OBJECT
public:
    static constexpr double kDepth = 6;

    DocumentCard(const QString &asset, const QString &icon, const QString &name, QWidget *parent = nullptr);

    [[nodiscard]] qreal labelPixelSize() const { return m_labelSize; }
    // The name as laid out: at most two lines, the last cut with an ellipsis.
    [[nodiscard]] QStringList labelLines() const { return m_lines; }

protected:
    void paintContent(QPainter &painter, const QRectF &face) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    QString m_asset;
    QString m_icon;
    QPixmap m_cover;
    qreal m_labelSize = 12;
    QFont m_font;
    QStringList m_lines;
    qreal m_lineHeight = 0;
};
