#pragma once
// The plain body: one block of selectable text at 14 x scale pixels, wrapped at the view's
// width. A long text is added a slice at a time from the event loop, so its first screen
// shows at once and the window stays live while the rest arrives; layout is done a
// screenful at a time.
#include <QPlainTextEdit>
#include <QTimer>

class PlainTextBody : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit PlainTextBody(QWidget *parent = nullptr);

    void setContent(const QString &text, double scale);
    void setScale(double scale);
    // True while slices of the text are still being added.
    [[nodiscard]] bool isFilling() const { return m_next < m_text.size(); }

signals:
    void filled();

private:
    void addSlice(qsizetype bytes);

    QString m_text;
    qsizetype m_next = 0;
    QTimer m_filler;
};
