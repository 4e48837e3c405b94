/*
 * Switches a viewer's body between four stacked pages: blank, spinner, table and error text. The
 * public show methods fill their page where needed and end in show(), which records the state and
 * raises the page. On the table page, a change of selection or column width in the table leads to
 * followCurrentCell(), which refills or clears the line of text above the table and keeps the
 * current cell in sight when that line first takes room.
 */
#include "view/doc/table/table_body.h"

#include "kit/scaling.h"
#include "kit/soft_theme.h"
#include "kit/spinner.h"
#include "kit/text_style.h"
#include "view/doc/table/table_tool_row.h"
#include "view/doc/table/cell_text_bar.h"
#include "view/doc/table/table_view.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

// Members are initialised in the order the header declares them: m_tablePage has to come before
// m_cellText and m_table, which take it as their parent.
TableBody::TableBody(TableTransformation *transformation, QWidget *parent)
    : QWidget(parent), m_pages(new QStackedLayout(this)), m_nothing(new QWidget(this)), m_spinnerPage(new QWidget(this)),
      m_tablePage(new QWidget(this)), m_cellText(new CellTextBar(m_tablePage)),
      m_table(new TableView(transformation, m_tablePage)), m_error(new QLabel(this))
{
    // The tool row and the cell's line take room from the table rather than covering its top rows.
    auto *tableColumn = new QVBoxLayout(m_tablePage);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    tableColumn->setSpacing(0);
    // The table view made its tool row as its own child; adding it to this layout moves it to
    // m_tablePage, where it can stand above the table.
    tableColumn->addWidget(m_table->toolRow());
    tableColumn->addWidget(m_cellText);
    tableColumn->addWidget(m_table, 1);
    connect(m_table, &TableView::selectionChanged, this, &TableBody::followCurrentCell);
    connect(m_table, &TableView::columnResized, this, &TableBody::followCurrentCell);
    auto *centre = new QVBoxLayout(m_spinnerPage);
    centre->addWidget(new kit::Spinner(m_spinnerPage), 0, Qt::AlignCenter);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    // Left to detect the format itself, QLabel would render an error text containing tags as
    // markup.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto restyle = [this] {
        m_error->setFont(kit::TextStyle{.pixelSize = kit::units(12)}.font());
        QPalette pal = m_error->palette();
        pal.setColor(QPalette::WindowText, QColor::fromRgba(kit::colors::kRed));
        m_error->setPalette(pal);
    };
    // The font size depends on the scaling, so the same lambda runs once now and again at each
    // change of it.
    restyle();
    connect(&kit::Scaling::instance(), &kit::Scaling::changed, this, restyle);
    for (QWidget *page : {m_nothing, m_spinnerPage, m_tablePage, static_cast<QWidget *>(m_error)})
        m_pages->addWidget(page);
    show(Shows::Nothing);
}

void TableBody::show(Shows what)
{
    m_shows = what;
    switch (what) {
    case Shows::Nothing: m_pages->setCurrentWidget(m_nothing); break;
    case Shows::Spinner: m_pages->setCurrentWidget(m_spinnerPage); break;
    case Shows::Table: m_pages->setCurrentWidget(m_tablePage); break;
    case Shows::Error: m_pages->setCurrentWidget(m_error); break;
    }
}

void TableBody::showNothing() { show(Shows::Nothing); }
void TableBody::showSpinner() { show(Shows::Spinner); }

void TableBody::showTable(const std::shared_ptr<const core::TableSource> &source)
{
    // Sources are compared by pointer, not by content. setSource() would drop the selection, close
    // the find bar and return to the top-left corner, so it is not called for the table already
    // shown.
    if (source != m_source) {
        m_source = source;
        m_table->setSource(source);
    }
    show(Shows::Table);
}

void TableBody::showError(const QString &text)
{
    m_error->setText(text);
    m_error->setAccessibleName(text);
    show(Shows::Error);
}

void TableBody::followCurrentCell()
{
    const TableView::CurrentCellText current = m_table->currentCellText(CellTextBar::kMaxCharacters);
    if (!current.exists) {
        m_cellText->reset();
        return;
    }
    // Read before follow(), which can change what the line shows.
    const bool wasShown = m_cellText->shows() == CellTextBar::Shows::CurrentCell;
    m_cellText->follow(current.cut ? current.text + QChar(0x2026) : current.text, current.notWhole);
    // The table lost rows at its bottom to the line; the current cell stays in sight.
    if (!wasShown && m_cellText->shows() == CellTextBar::Shows::CurrentCell) {
        // Without this the layout would be redone only later in the event loop, and the call below
        // would still work with the table's old height.
        m_tablePage->layout()->activate();
        m_table->keepCurrentCellInView();
    }
}

QString TableBody::errorText() const { return m_error->text(); }
