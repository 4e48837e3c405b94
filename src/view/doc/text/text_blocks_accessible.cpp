/*
 * Presents the long text view to assistive technology as one text, though the view holds it in
 * blocks. install() registers a factory that makes this object for such a view, and
 * interface_cast() hands out its text interface. text() and characterCount() both answer from the
 * string that content() keeps, so their offsets agree.
 */
#include "view/doc/text/text_blocks_accessible.h"

#include "view/doc/text/text_blocks_view.h"

TextBlocksAccessible::TextBlocksAccessible(TextBlocksView *view) : QAccessibleWidget(view, QAccessible::EditableText) {}

void TextBlocksAccessible::install()
{
    // A static local is initialized once, so repeated calls register a single factory.
    static const bool installed = [] {
        QAccessible::installFactory([](const QString &, QObject *object) -> QAccessibleInterface * {
            if (auto *view = qobject_cast<TextBlocksView *>(object))
                return new TextBlocksAccessible(view);
            // Null leaves other objects to the remaining factories.
            return nullptr;
        });
        return true;
    }();
    Q_UNUSED(installed)
}

// The cast holds because the constructor takes only this type of view.
TextBlocksView *TextBlocksAccessible::view() const { return static_cast<TextBlocksView *>(widget()); }

void *TextBlocksAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The text interface is a second base with its own address; the cast adjusts the pointer
    // before it becomes void, which loses the type.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TextBlocksAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

const QString &TextBlocksAccessible::content() const
{
    // Made again only when the view shows another text.
    const TextBlockSource *source = view()->source();
    if (source != m_contentSource) {
        // A view without a source reads as an empty text.
        m_content = source ? source->wholeText() : QString();
        m_contentSource = source;
    }
    return m_content;
}

void TextBlocksAccessible::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

QString TextBlocksAccessible::text(int startOffset, int endOffset) const
{
    const QString &whole = content();
    const qsizetype start = std::clamp<qsizetype>(startOffset, 0, whole.size());
    // A negative end means the end of the text. With 10 characters, 4 to 99 gives 4 to 10, and 12
    // to 3 gives an empty string, since end is never below start.
    const qsizetype end = endOffset < 0 ? whole.size() : std::clamp<qsizetype>(endOffset, start, whole.size());
    return whole.sliced(start, end - start);
}

// Capped, as a larger size would not fit the int that the interface returns.
int TextBlocksAccessible::characterCount() const { return int(std::min<qsizetype>(content().size(), INT_MAX)); }

QString TextBlocksAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    return {};
}
