#pragma once
// The "k / n" badge at the bottom centre of the PDF view; a click on it asks for the go-to-page
// field. Interface thread.
#include "view/doc/preview/pdf_badge.h"

class PdfPageLabel : public PdfBadge
{
    Q_OBJECT
public:
    explicit PdfPageLabel(QWidget *parent);

    void setPage(int current, int count);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
