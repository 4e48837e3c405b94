#pragma once
// The Excel viewer's row of sheet tabs, in workbook order, under the header. Shown only for
// a workbook of more than one sheet. A click, Space or Enter chooses a tab; Left and Right
// (Home and End) move to the neighbouring (first and last) tab and choose it, as tab bars do.
#include <QAbstractButton>
#include <QScrollArea>
#include <QStringList>

class QButtonGroup;
class QHBoxLayout;

class SheetTab : public QAbstractButton
{
    Q_OBJECT
public:
    SheetTab(const QString &name, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }
    [[nodiscard]] bool hasKeyboardFocus() const { return hasFocus() && m_keyboardFocus; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_keyboardFocus = false;
    bool m_hovered = false;
};

class SheetTabs : public QScrollArea
{
    Q_OBJECT
public:
    explicit SheetTabs(QWidget *parent = nullptr);

    // Rebuilds the tabs; the row hides itself for fewer than two names.
    void setSheets(const QStringList &names);
    void setSelected(const QString &name);
    [[nodiscard]] QStringList sheets() const { return m_names; }
    [[nodiscard]] QString selected() const;
    [[nodiscard]] QList<SheetTab *> tabs() const;
    // True while a tab holds the focus that the keyboard brought there.
    [[nodiscard]] bool hasKeyboardFocus() const;
    // Gives the chosen tab the focus, as the keyboard would.
    void focusSelected();

signals:
    void chosen(const QString &name);

private:
    friend class SheetTab;
    // Moves to the tab `step` away (or to an end), focuses and chooses it.
    void step(SheetTab *from, int step);

    QWidget *m_row;
    QHBoxLayout *m_layout;
    QButtonGroup *m_group;
    QStringList m_names;
};
