/*
 * Holds the zoom and pan matrix and converts its 2-D part to and from QTransform. Every change
 * goes through setValue(), which emits changed() even when the new value equals the old.
 */
#include "view/doc/table/table_transformation.h"

TableTransformation::TableTransformation(QObject *parent) : QObject(parent) {}

void TableTransformation::setValue(const core::Matrix4 &value)
{
    m_value = value;
    emit changed();
}

QTransform TableTransformation::toTransform() const
{
    // Column-major: x axis in [0..1], y axis in [4..5], translation in [12..13].
    return QTransform(m_value[0], m_value[1], m_value[4], m_value[5], m_value[12], m_value[13]);
}

void TableTransformation::setFromTransform(const QTransform &transform)
{
    // Starting from the current matrix keeps the entries that a 2-D transform does not carry.
    core::Matrix4 next = m_value;
    next[0] = transform.m11();
    next[1] = transform.m12();
    next[4] = transform.m21();
    next[5] = transform.m22();
    next[12] = transform.dx();
    next[13] = transform.dy();
    // A gesture scales all axes alike, so z follows x.
    next[10] = transform.m11();
    setValue(next);
}

void TableTransformation::zoomIn()
{
    // At the limit there is no next matrix, so nothing is stored and changed() is not emitted.
    if (const auto next = core::zoomedIn(m_value))
        setValue(*next);
}

void TableTransformation::zoomOut()
{
    if (const auto next = core::zoomedOut(m_value))
        setValue(*next);
}

void TableTransformation::resetZoom() { setValue(core::identityMatrix()); }
