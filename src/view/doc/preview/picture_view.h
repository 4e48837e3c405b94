#pragma once
// A picture centred in its area inside an inset, at its natural size when it fits and scaled
// down uniformly when it does not. Decoding runs in the engine process, never in the app's;
// until it is done only the background shows. A picture that cannot be decoded, or that the
// engine gave up on (it stalled, or no engine could run), says so.
#include <QImage>
#include <QMargins>
#include <QRectF>
#include <QWidget>

#include "render/picture_decoder.h"

class QLabel;

class PictureView : public QWidget
{
    Q_OBJECT
public:
    explicit PictureView(QWidget *parent = nullptr);

    // Decodes the file at `path`; the same path again changes nothing.
    void setPath(const QString &path);
    [[nodiscard]] QString path() const { return m_path; }
    void setInset(int inset);
    void setBackground(const QColor &color);

    [[nodiscard]] bool isDecoded() const { return !m_picture.isNull(); }
    [[nodiscard]] bool hasFailed() const { return m_failed; }
    // The message shown for a picture that will not show; null otherwise.
    [[nodiscard]] QLabel *refusal() const;
    static inline const QString kRefusedText = QStringLiteral("This picture could not be shown");
    // Natural size after orientation, in pixels; empty until decoded.
    [[nodiscard]] QSize naturalSize() const { return m_picture.size(); }
    [[nodiscard]] QRectF pictureRect() const { return m_target; }
    [[nodiscard]] const QImage &picture() const { return m_picture; }
    // The picture reduced for its display area when much larger than it; null otherwise.
    [[nodiscard]] const QImage &reducedCopy() const { return m_preview; }

signals:
    void decoded();
    void failed();
    void painted(bool withPicture);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void takeDecoded(const DecodedPicture &result);
    void relayout();
    void prepareShown();

    QString m_path;
    QColor m_background;
    int m_inset = 0;
    QImage m_picture;      // full resolution, upright
    QImage m_preview; // the picture reduced for its display area, when much larger
    QImage m_shown;        // m_picture scaled to m_target's device size
    QRectF m_target;
    bool m_failed = false;
    QLabel *m_refusal;
};
