/*
 * Builds a dialog listing the keyboard shortcuts from the core's guide, as a two-column tree with
 * one bold heading per group and its entries beneath. The window it is shown for is its parent,
 * which is also how a sheet already open is found and brought forward instead of a second one
 * being made.
 */
#include "shell/key_guide_sheet.h"

#include "core/guide/key_guide.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace shell {
namespace {

QString text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

} // namespace

KeyGuideSheet::KeyGuideSheet(QWidget *parent) : QDialog(parent), m_table(new QTreeWidget(this))
{
    setWindowTitle(QStringLiteral("Keyboard shortcuts"));
    setAccessibleName(windowTitle());
    setAttribute(Qt::WA_DeleteOnClose);

    m_table->setColumnCount(2);
    m_table->setHeaderLabels({QStringLiteral("Keys"), QStringLiteral("Action")});
    m_table->setAccessibleName(QStringLiteral("Keyboard shortcuts"));
    m_table->setRootIsDecorated(false);
    m_table->setItemsExpandable(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::StrongFocus);
    m_table->setWordWrap(true);
    m_table->header()->setStretchLastSection(true);
    for (const core::KeyGroup &group : core::keyGuide()) {
        auto *heading = new QTreeWidgetItem(m_table, {text(group.title)});
        // Takes effect only once the item is in a tree, which passing the table to its constructor
        // ensures.
        heading->setFirstColumnSpanned(true);
        QFont bold = heading->font(0);
        bold.setBold(true);
        heading->setFont(0, bold);
        for (const core::KeyEntry &entry : group.entries)
            new QTreeWidgetItem(heading, {text(entry.keys), text(entry.action)});
    }
    // The user cannot expand the groups, so they are opened here, and before the column is
    // measured, so that the entries' keys count towards its width.
    m_table->expandAll();
    m_table->resizeColumnToContents(0);
    // Caps the keys column: a measured 310 becomes 240, while 180 stays, leaving the rest to the
    // stretched action column.
    m_table->setColumnWidth(0, std::min(m_table->columnWidth(0), 240));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(QStringLiteral("Close"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addWidget(buttons);
    resize(640, 560);
}

KeyGuideSheet *KeyGuideSheet::showFor(QWidget *window)
{
    // Direct children only, so a sheet belonging to a window nested inside this one is not taken
    // for its own.
    auto *sheet = window->findChild<KeyGuideSheet *>(QString(), Qt::FindDirectChildrenOnly);
    if (!sheet) {
        sheet = new KeyGuideSheet(window);
        // The keys go back to the window it came from, whatever the platform activates next.
        connect(sheet, &QDialog::finished, window, [window] { window->activateWindow(); });
        sheet->open();
    }
    // Runs for a new sheet and a found one alike, so asking again brings the open sheet back with
    // the keys on its table.
    sheet->raise();
    sheet->activateWindow();
    sheet->m_table->setFocus();
    return sheet;
}

} // namespace shell
