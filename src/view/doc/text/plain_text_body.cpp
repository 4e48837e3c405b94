#include "view/doc/text/plain_text_body.h"

#include "view/doc/text/text_body_style.h"

PlainTextBody::PlainTextBody(QWidget *parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(text_style::kSideInset, 0, text_style::kSideInset, 0);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAccessibleName(QStringLiteral("Text"));
    QPalette pal = palette();
    pal.setColor(QPalette::Text, QColor::fromRgba(text_style::kTextColor));
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);
}

void PlainTextBody::setContent(const QString &text, double scale)
{
    setScale(scale);
    setPlainText(text);
}

void PlainTextBody::setScale(double scale)
{
    QFont f = font();
    f.setPixelSize(qRound(text_style::pixelSize(scale)));
    setFont(f);
}
