/*
 * Fills a read-only text view in slices, so that a long text does not hold up the event loop.
 * setContent() adds a small first slice at once, then a timer calls addSlice() until m_next
 * reaches the end of m_text. The copy in m_text is then dropped and filled() is emitted.
 */
#include "view/doc/text/plain_text_body.h"

#include "view/doc/text/text_body_style.h"

#include <QTextCursor>

namespace {
constexpr qsizetype kFirstSlice = 64 * 1024; // a screenful, and then some
constexpr qsizetype kSlice = 512 * 1024;      // tens of milliseconds of work each
} // namespace

PlainTextBody::PlainTextBody(QWidget *parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(text_style::kSideInset, 0, text_style::kSideInset, 0);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAccessibleName(QStringLiteral("Text"));
    // With undo on, the document would also record every inserted slice.
    document()->setUndoRedoEnabled(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Text, QColor::fromRgba(text_style::kTextColor));
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);
    // An interval of 0 fires on each turn of the event loop, so input and painting get in between
    // slices.
    m_filler.setInterval(0);
    connect(&m_filler, &QTimer::timeout, this, [this] { addSlice(kSlice); });
}

void PlainTextBody::setContent(const QString &text, double scale)
{
    setScale(scale);
    m_text = text;
    m_next = 0;
    clear();
    addSlice(kFirstSlice);
}

void PlainTextBody::addSlice(qsizetype size)
{
    // An empty text ends here, without filled().
    if (!isFilling()) {
        m_filler.stop();
        return;
    }
    // Slices end after a line break where there is one, so no line is cut in two.
    qsizetype end = std::min(m_text.size(), m_next + size);
    if (end < m_text.size()) {
        // With m_next at 0, end at 65536 and the last break at 65000, the slice ends at 65001. A
        // break before m_next does not count, and the long line is then continued by the next
        // slice.
        const qsizetype lineEnd = m_text.lastIndexOf(QLatin1Char('\n'), end - 1);
        if (lineEnd >= m_next)
            end = lineEnd + 1;
    }
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(m_text.sliced(m_next, end - m_next));
    m_next = end;
    if (isFilling()) {
        m_filler.start();
    } else {
        m_filler.stop();
        // Cleared before the signal, so that a slot may call setContent() without losing its new
        // text. m_next stays above the size of 0, which keeps isFilling() false.
        m_text.clear();
        emit filled();
    }
}

void PlainTextBody::setScale(double scale)
{
    QFont f = font();
    f.setPixelSize(qRound(text_style::pixelSize(scale)));
    setFont(f);
}
