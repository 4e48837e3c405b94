/*
 * Turns two kinds of pinch, touch-pad steps and Qt's recognised gesture, into the same signals,
 * with a factor measured from the pinch's start. Double clicks are reported and passed on, while
 * handled zoom events stop here.
 */
#include "view/doc/text/text_zoom_gestures.h"

#include <QGestureEvent>
#include <QNativeGestureEvent>
#include <QPinchGesture>
#include <QWidget>

TextZoomGestures::TextZoomGestures(QWidget *viewport) : QObject(viewport)
{
    viewport->grabGesture(Qt::PinchGesture);
    viewport->installEventFilter(this);
}

bool TextZoomGestures::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        emit doubleTapped();
        break;
    case QEvent::NativeGesture: {
        auto *native = static_cast<QNativeGestureEvent *>(event);
        if (native->gestureType() == Qt::BeginNativeGesture) {
            m_nativeFactor = 1;
            emit pinchStarted();
        } else if (native->gestureType() == Qt::ZoomNativeGesture) {
            // Each step is relative to the one before, so they multiply: two steps of 0.1 give
            // 1.1, then 1.21.
            m_nativeFactor *= 1.0 + native->value();
            emit pinchChanged(m_nativeFactor);
            return true;
        }
        break;
    }
    case QEvent::Gesture: {
        auto *gestures = static_cast<QGestureEvent *>(event);
        if (auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture))) {
            if (pinch->state() == Qt::GestureStarted)
                emit pinchStarted();
            // Qt already keeps this total since the start, so nothing is accumulated here.
            emit pinchChanged(pinch->totalScaleFactor());
            gestures->accept(pinch);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}
