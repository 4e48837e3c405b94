#pragma once
// The body of the table viewers: a spinner, the table view under its tool row (and the line
// of the current cell's text when it has one), a red error text or nothing.
#include <QWidget>
#include <memory>

class CellTextBar;
class QLabel;
class QStackedLayout;
class TableTransformation;
class TableView;
namespace core {
class TableSource;
}

class TableBody : public QWidget
{
    Q_OBJECT
public:
    enum class Shows { Nothing, Spinner, Table, Error };

    TableBody(TableTransformation *transformation, QWidget *parent = nullptr);

    void showNothing();
    void showSpinner();
    // A new source is measured again; the same one keeps the table as it is.
    void showTable(const std::shared_ptr<const core::TableSource> &source);
    void showError(const QString &text);

    [[nodiscard]] Shows shows() const { return m_shows; }
    [[nodiscard]] TableView *tableView() const { return m_table; }
    [[nodiscard]] CellTextBar *cellTextBar() const { return m_cellText; }
    [[nodiscard]] QString errorText() const;

private:
    void show(Shows what);
    void followCurrentCell();

    QStackedLayout *m_pages;
    QWidget *m_nothing;
    QWidget *m_spinnerPage;
    QWidget *m_tablePage;
    CellTextBar *m_cellText;
    TableView *m_table;
    QLabel *m_error;
    std::shared_ptr<const core::TableSource> m_source;
    Shows m_shows = Shows::Nothing;
};
