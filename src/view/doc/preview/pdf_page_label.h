#pragma once
// The rounded "k / n" label at the bottom centre of the PDF view. It shows while the view
// moves and fades out after; a click on it asks for the go-to-page field. Interface thread.
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class PdfPageLabel : public QWidget
{
    Q_OBJECT
public:
    explicit PdfPageLabel(QWidget *parent);

    void setPage(int current, int count);
    // The view moved: the label comes back and its hold starts again.
    void noteMovement();

    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] double opacity() const { return m_opacity; }
    [[nodiscard]] QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void tick();

    QString m_text;
    double m_opacity = 0;
    double m_fromOpacity = 0;
    QElapsedTimer m_sinceMovement;
    QTimer m_ticker;
};
