/*
 * Keeps one window size for the whole process and emits changed only when a new width or height
 * differs from the stored one.
 */
#include "kit/scaling.h"

#include <QCoreApplication>

namespace kit {

Scaling &Scaling::instance()
{
    static Scaling *scaling = new Scaling(qApp);
    return *scaling;
}

Scaling::Scaling(QObject *parent) : QObject(parent) {}

void Scaling::setWindowSize(double width, double height)
{
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    emit changed();
}

} // namespace kit
