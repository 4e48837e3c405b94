#pragma once
// The zoom and pan of a table view as a 4x4 matrix of doubles that the view reads and
// writes; assigning it notifies the view at once.
#include "core/spreadsheet/table_zoom.h"

#include <QObject>
#include <QTransform>

class TableTransformation : public QObject
{
    Q_OBJECT
public:
    explicit TableTransformation(QObject *parent = nullptr);

    [[nodiscard]] const core::Matrix4 &value() const { return m_value; }
    void setValue(const core::Matrix4 &value);
    [[nodiscard]] double scale() const { return core::matrixScale(m_value); }
    // The 2-D part the view paints with.
    [[nodiscard]] QTransform toTransform() const;
    void setFromTransform(const QTransform &transform);

    // The zoom buttons: a new pure scaling, no translation; nothing at the limits.
    void zoomIn();
    void zoomOut();
    void resetZoom();

signals:
    void changed();

private:
    core::Matrix4 m_value = core::identityMatrix();
};
