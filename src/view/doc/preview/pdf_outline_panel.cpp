#include "view/doc/preview/pdf_outline_panel.h"

#include <QHeaderView>

PdfOutlinePanel::PdfOutlinePanel(QWidget *parent) : QTreeWidget(parent)
{
    setAccessibleName(QStringLiteral("Outline"));
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    hide();
    const auto choose = [this](QTreeWidgetItem *item) {
        if (item)
            emit entryChosen(item->data(0, Qt::UserRole).toInt());
    };
    connect(this, &QTreeWidget::itemClicked, this, choose);
    connect(this, &QTreeWidget::itemActivated, this, choose);
}

void PdfOutlinePanel::setOutline(const PdfOutline &outline)
{
    clear();
    // The entry at each depth that the next, deeper entry hangs from.
    std::vector<QTreeWidgetItem *> parents;
    for (size_t i = 0; i < outline.size(); ++i) {
        const core::pdf::OutlineEntry &entry = outline[i];
        parents.resize(size_t(entry.depth));
        auto *item = parents.empty() ? new QTreeWidgetItem(this) : new QTreeWidgetItem(parents.back());
        item->setText(0, QString::fromStdString(entry.title));
        item->setToolTip(0, QString::fromStdString(entry.title));
        item->setData(0, Qt::UserRole, int(i));
        parents.push_back(item);
    }
}
