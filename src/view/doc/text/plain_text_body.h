#pragma once
// The plain body: one block of selectable text at 14 x scale pixels, wrapped at the view's
// width. Laid out a screenful at a time, so a long file shows at once.
#include <QPlainTextEdit>

class PlainTextBody : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit PlainTextBody(QWidget *parent = nullptr);

    void setContent(const QString &text, double scale);
    void setScale(double scale);
};
