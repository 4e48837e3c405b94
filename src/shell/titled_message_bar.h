#pragma once
// The titled message bar: floating at the window's bottom, queued, 1 s in and out on an
// ease-out circular curve, shown for 3 s, with the content behind it blurred. A bar's whole
// life is one animation, so it keeps the animation clock's time (a test can step that clock).
#include "kit/soft_theme.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <deque>
#include <optional>

class QLabel;

namespace shell {

struct TitledMessage {
    QString title;
    QString message;
    std::optional<QColor> background;
    std::optional<QColor> text;
};

// Default colours and metrics of the bar. The bar belongs to the toolkit, whose theme is light
// only: it stays light with dark text whichever soft-shadow variant is in force.
namespace titled_bar {
inline constexpr QRgb kDefaultBackground = 0x339E9E9E; // grey 500 at 20 %
inline constexpr QRgb kDefaultText = 0xDD000000;       // the toolkit's icon colour
// The toolkit's light canvas at 85 %, laid over the blurred content so that the bar stays light
// over a dark screen and its text keeps its contrast over any content.
inline constexpr QRgb kFrost = (kit::colors::kGrey200 & 0x00FFFFFF) | 0xD9000000;
inline constexpr int kSideMargin = 10;
inline constexpr int kBottomMargin = 10;
inline constexpr int kPadding = 16;
inline constexpr qreal kRadius = 15;
inline constexpr qreal kBlurRadius = 7;
} // namespace titled_bar

class TitledMessageBar : public QWidget
{
    Q_OBJECT
public:
    explicit TitledMessageBar(QWidget *parent);
    void setMessage(const TitledMessage &message);
    void setBackdrop(const QPixmap &backdrop) { m_backdrop = backdrop; update(); }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString message() const;
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_message;
    QColor m_background;
    QPixmap m_backdrop;
};

class TitledMessageBarHost : public QWidget
{
    Q_OBJECT
public:
    // Covers `parent` and follows its size; paints only the bar.
    explicit TitledMessageBarHost(QWidget *parent);

    void enqueue(const QString &title, const QString &message, std::optional<QColor> background = std::nullopt,
                 std::optional<QColor> text = std::nullopt);
    // Starts closing the showing bar; false when none is showing.
    bool closeCurrent();
    [[nodiscard]] bool isShowing() const { return m_life.state() == QAbstractAnimation::Running; }
    [[nodiscard]] int queuedCount() const { return int(m_queue.size()); }
    [[nodiscard]] TitledMessageBar *bar() const { return m_bar; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showNext();
    void placeBar(double visibility);
    [[nodiscard]] double currentVisibility() const;

    TitledMessageBar *m_bar;
    std::deque<TitledMessage> m_queue;
    QVariantAnimation m_life; // milliseconds into the showing bar's life
};

} // namespace shell
