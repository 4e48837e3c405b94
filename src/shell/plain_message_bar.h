#pragma once
// The plain message bar: one line at the bottom of the screen that asked for it,
// shown for its time (4 s by default), newer bars waiting until the current one has gone.
#include <QLabel>
#include <QTimer>
#include <deque>

namespace shell {

class PlainMessageBar : public QLabel
{
    Q_OBJECT
public:
    explicit PlainMessageBar(QWidget *screen);

    void enqueue(const QString &text, int shownMs);
    void reposition();
    [[nodiscard]] bool isShowing() const { return isVisible(); }
    [[nodiscard]] int queuedCount() const { return int(m_queue.size()); }

private:
    void showNext();

    struct Pending {
        QString text;
        int shownMs;
    };
    std::deque<Pending> m_queue;
    QTimer m_timer;
};

} // namespace shell
