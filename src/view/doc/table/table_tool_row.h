#pragma once
// The strip above the table that holds what would otherwise cover it: the "Rows …" text at the
// left with any passing status, and the find bar or the go-to-row field at the right while one
// is open. It takes room
// only while something in it shows, so the table keeps every pixel it draws on.
#include <QWidget>

class QHBoxLayout;
class QLabel;

class TableToolRow : public QWidget
{
    Q_OBJECT
public:
    explicit TableToolRow(QWidget *parent = nullptr);

    [[nodiscard]] QLabel *rowsLabel() const { return m_rows; }
    // A tool placed at the right end, hidden until the table opens it.
    void addTool(QWidget *tool);
    // A passing status text after the rows text, in its look.
    void addStatus(QLabel *status);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restyle();
    void refreshShown();

    QHBoxLayout *m_layout;
    QLabel *m_rows;
    QList<QLabel *> m_statuses;
};
