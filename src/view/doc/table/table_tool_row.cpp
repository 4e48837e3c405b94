/*
 * Lays out labels at the left and tools at the right, and shows itself only while one of its child
 * widgets does. An event filter on the items catches their showing and hiding and has
 * refreshShown() decide anew, so callers simply show or hide their own item.
 */
#include "view/doc/table/table_tool_row.h"

#include "kit/soft_theme.h"
#include "kit/text_style.h"
#include "kit/theme_host.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

namespace {
constexpr int kInsetX = 12;
constexpr int kInsetY = 4;
} // namespace

TableToolRow::TableToolRow(QWidget *parent) : QWidget(parent), m_layout(new QHBoxLayout(this)), m_rows(new QLabel(this))
{
    m_layout->setContentsMargins(kInsetX, kInsetY, kInsetX, kInsetY);
    m_layout->setSpacing(8);
    m_rows->setTextFormat(Qt::PlainText);
    m_rows->hide();
    m_rows->installEventFilter(this);
    m_layout->addWidget(m_rows);
    m_layout->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&kit::ThemeHost::instance(), &kit::ThemeHost::themeChanged, this, &TableToolRow::restyle);
    restyle();
    hide();
}

// The strip grows to the tallest tool added so far: a size hint of 30 gives 30 + 2 * 4 = 38, and a
// later hint of 24 leaves it at 38.
void TableToolRow::addTool(QWidget *tool)
{
    tool->setParent(this);
    tool->hide();
    tool->installEventFilter(this);
    m_layout->addWidget(tool);
    // One height whatever shows, so opening a tool does not move the table again.
    setFixedHeight(std::max(minimumHeight(), tool->sizeHint().height() + 2 * kInsetY));
}

void TableToolRow::addStatus(QLabel *status)
{
    status->setParent(this);
    status->hide();
    status->installEventFilter(this);
    // Statuses line up after the rows label and before the stretch: with the label at 0 and two
    // statuses present, the next goes to 0 + 1 + 2 = 3.
    m_layout->insertWidget(m_layout->indexOf(m_rows) + 1 + int(m_statuses.size()), status);
    m_statuses << status;
    restyle();
}

bool TableToolRow::eventFilter(QObject *watched, QEvent *event)
{
    // These two events come even while the strip itself is hidden. A plain Show would not, since a
    // child of a hidden parent does not become visible, and the strip could not reappear.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        refreshShown();
    return QWidget::eventFilter(watched, event);
}

void TableToolRow::refreshShown()
{
    bool any = false;
    // isVisibleTo() asks whether the child would show if the strip did; isVisible() would be false
    // for every child of a hidden strip.
    for (QObject *child : children())
        if (auto *widget = qobject_cast<QWidget *>(child); widget && widget->isVisibleTo(this))
            any = true;
    setVisible(any);
}

void TableToolRow::restyle()
{
    QList<QLabel *> labels = m_statuses;
    labels.prepend(m_rows);
    for (QLabel *label : labels) {
        label->setFont(kit::TextStyle{.pixelSize = 13}.font());
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, kit::theme().text(kit::colors::kBlack54));
        label->setPalette(palette);
    }
}
