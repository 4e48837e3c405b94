/*
 * Turns the flattened outline into a tree and reports a chosen row by its index in that flat list.
 * Each item carries its index as data, so the choice does not depend on where the row sits in the
 * tree. Colours come from the current theme and are applied again whenever it changes.
 */
#include "view/doc/preview/pdf_outline_panel.h"

#include "kit/soft_theme.h"
#include "kit/text_style.h"
#include "kit/theme_host.h"

#include <QHeaderView>

PdfOutlinePanel::PdfOutlinePanel(QWidget *parent) : QTreeWidget(parent)
{
    setAccessibleName(QStringLiteral("Outline"));
    setHeaderHidden(true);
    setColumnCount(1);
    // Lets the tree measure one row instead of all of them, which matters for long outlines; it
    // requires rows of equal height.
    setUniformRowHeights(true);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    setFixedWidth(kWidth);
    setIndentation(16);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(&kit::ThemeHost::instance(), &kit::ThemeHost::themeChanged, this, &PdfOutlinePanel::restyle);
    restyle();
    hide();
    const auto choose = [this](QTreeWidgetItem *item) {
        if (item)
            emit entryChosen(item->data(0, Qt::UserRole).toInt());
    };
    // Clicks and activation, such as by the keyboard, share one handler.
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
        // Cutting the list to the entry's depth leaves its parent last. For depths 0, 1, 1, 0 the
        // second 1 cuts it back to one item and hangs from the same parent as the first; the final
        // 0 empties it and starts a new top-level row. This relies on depth rising by at most one
        // from entry to entry.
        parents.resize(size_t(entry.depth));
        auto *item = parents.empty() ? new QTreeWidgetItem(this) : new QTreeWidgetItem(parents.back());
        item->setText(0, QString::fromStdString(entry.title));
        item->setToolTip(0, QString::fromStdString(entry.title));
        item->setData(0, Qt::UserRole, int(i));
        parents.push_back(item);
    }
    expandToDepth(0);
}

void PdfOutlinePanel::restyle()
{
    const kit::SoftTheme &theme = kit::theme();
    setFont(kit::TextStyle{.pixelSize = 14}.font());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, theme.baseColor);
    palette.setColor(QPalette::Window, theme.baseColor);
    // The branch arrows are drawn in the window's and buttons' ink.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(role, theme.text(kit::colors::kBlack87));
    palette.setColor(QPalette::Highlight, theme.selectionVeil);
    palette.setColor(QPalette::HighlightedText, theme.text(kit::colors::kBlack87));
    setPalette(palette);
    viewport()->setPalette(palette);
    // Rows with room to read and to hit; the panel's edge towards the page.
    setStyleSheet(QStringLiteral("QTreeView { border: none; border-right: 1px solid %1; padding: 8px 4px; }"
                                 "QTreeView::item { padding: 6px 4px; }")
                      .arg(theme.borderColor.name(QColor::HexArgb)));
}
