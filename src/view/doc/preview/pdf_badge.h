#pragma once
// A rounded dark label over the bottom of the PDF view. It shows while the view moves and fades
// out after. A screen reader reads its name, which carries the text. Interface thread.
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class PdfBadge : public QWidget
{
    Q_OBJECT
public:
    explicit PdfBadge(QWidget *parent);

    // The view moved: the badge comes back and its hold starts again.
    void noteMovement();

    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] double opacity() const { return m_opacity; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    // Nothing when the text is the same: a reader is told of a change once (NameChanged), not
    // on every frame of a movement.
    void setText(const QString &text, const QString &accessibleName);
    void paintEvent(QPaintEvent *event) override;

private:
    void tick();

    QString m_text;
    double m_opacity = 0;
    double m_fromOpacity = 0;
    QElapsedTimer m_sinceMovement;
    QTimer m_ticker;
};
