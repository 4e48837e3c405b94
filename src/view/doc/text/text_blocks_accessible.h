#pragma once
// What assistive technology reads from the long-text view: a read-only, multi-line text
// holding the whole content, made on first request.
#include <QAccessibleWidget>

class TextBlocksView;

class TextBlocksAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit TextBlocksAccessible(TextBlocksView *view);

    // Makes every long-text view answer with this interface.
    static void install();

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    const QString &content() const;
    TextBlocksView *view() const;

    mutable QString m_content;
    mutable const void *m_contentSource = nullptr;
};
