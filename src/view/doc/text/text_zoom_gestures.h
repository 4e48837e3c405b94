#pragma once
// Watches a text body's viewport for the zoom gestures the three text bodies share: a
// pinch (touch screen, or a touch-pad's zoom gesture) and a double tap (double click).
// It reports them and lets every event through, so a double click also selects a word.
#include <QObject>

class QWidget;

class TextZoomGestures : public QObject
{
    Q_OBJECT
public:
    // Watches `viewport`; owned by it.
    explicit TextZoomGestures(QWidget *viewport);

signals:
    void pinchStarted();
    // The pinch's scale factor since it started.
    void pinchChanged(double factor);
    void doubleTapped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    double m_nativeFactor = 1; // a touch-pad zoom arrives in steps
};
