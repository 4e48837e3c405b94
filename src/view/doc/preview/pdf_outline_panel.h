#pragma once
// The side panel with a document's outline as a tree, in the theme's colours and fonts, its
// first level open. The preview lays it beside the PDF view, which then narrows rather than
// being covered. Choosing an entry hands its index in the flattened outline. Interface thread.
#include "render/pdf_render_job.h"

#include <QTreeWidget>

class PdfOutlinePanel : public QTreeWidget
{
    Q_OBJECT
public:
    explicit PdfOutlinePanel(QWidget *parent);
    void setOutline(const PdfOutline &outline);

    static constexpr int kWidth = 280;

signals:
    void entryChosen(int index);

private:
    void restyle();
};
