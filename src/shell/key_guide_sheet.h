#pragma once
// The sheet of keys (F1 or ?): the key table, grouped by screen, over the window.
#include <QDialog>

class QTreeWidget;

namespace shell {

class KeyGuideSheet : public QDialog
{
    Q_OBJECT
public:
    explicit KeyGuideSheet(QWidget *parent = nullptr);
    [[nodiscard]] QTreeWidget *table() const { return m_table; }

    // Opens the window's sheet, or raises it when it is open already.
    static KeyGuideSheet *showFor(QWidget *window);

private:
    QTreeWidget *m_table;
};

} // namespace shell
