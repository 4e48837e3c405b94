#pragma once
// The header's zoom buttons of the table viewers: zoom in, zoom out, reset.
#include <QWidget>

class TableTransformation;
namespace kit {
class IconButton;
}

class ZoomButtons : public QWidget
{
    Q_OBJECT
public:
    ZoomButtons(TableTransformation *transformation, QWidget *parent = nullptr);

private:
    void rescale();
    QList<kit::IconButton *> m_buttons;
};
