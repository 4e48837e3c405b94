/*
 * Shows titled messages one at a time over the parent widget. The host covers the parent, holds
 * the queue and runs one animation per message, whose elapsed time decides how far the bar has
 * risen. When it finishes, the next message starts or the host hides. The bar itself paints a
 * blurred picture of what lies behind it under its colours.
 */
#include "shell/titled_message_bar.h"

#include "core/layout/animation_curves.h"
#include "kit/shadow_painter.h"
#include "kit/text_style.h"

#include <QAccessible>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace shell {

using namespace titled_bar;

TitledMessageBar::TitledMessageBar(QWidget *parent)
    : QWidget(parent), m_title(new QLabel(this)), m_message(new QLabel(this))
{
    m_title->setFont(kit::TextStyle{.weight = 800, .pixelSize = 16}.font());
    m_message->setFont(kit::TextStyle{.weight = 300, .pixelSize = 14}.font());
    // Wrapping makes the height depend on the width, so the host asks heightForWidth before
    // placing the bar.
    m_message->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    m_message->setTextFormat(Qt::PlainText);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(2);
    layout->addWidget(m_title);
    layout->addWidget(m_message);
    setAccessibleName(QStringLiteral("Message"));
}

void TitledMessageBar::setMessage(const TitledMessage &message)
{
    m_title->setText(message.title);
    m_message->setText(message.message);
    // The bar is reused, so a message without colours must set the defaults again or it would keep
    // those of the one before.
    m_background = message.background.value_or(QColor::fromRgba(kDefaultBackground));
    const QColor text = message.text.value_or(QColor::fromRgba(kDefaultText));
    for (QLabel *label : {m_title, m_message}) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, text);
        label->setPalette(pal);
    }
    setAccessibleDescription(message.title + QStringLiteral(": ") + message.message);
}

QString TitledMessageBar::title() const { return m_title->text(); }
QString TitledMessageBar::message() const { return m_message->text(); }

int TitledMessageBar::heightForWidth(int width) const { return layout()->heightForWidth(width); }

void TitledMessageBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    // Clips the backdrop to the rounded corners, as a pixmap is drawn as a full rectangle.
    painter.setClipPath(shape);
    if (!m_backdrop.isNull())
        painter.drawPixmap(rect(), m_backdrop);
    painter.fillPath(shape, QColor::fromRgba(kFrost));
    painter.fillPath(shape, m_background);
}

TitledMessageBarHost::TitledMessageBarHost(QWidget *parent) : QWidget(parent), m_bar(new TitledMessageBar(this))
{
    // The host lies over the whole parent, so without this it would take the clicks meant for the
    // content below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    m_bar->hide();
    hide();
    // No layout manages the host, so it follows the parent's size through this filter. The parent
    // must not be null.
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    m_life.setStartValue(0.0);
    m_life.setEndValue(double(core::kTitledBarLifeMs));
    m_life.setDuration(core::kTitledBarLifeMs);
    // The animated value is not used; it serves as a tick, and the position comes from the elapsed
    // time.
    connect(&m_life, &QVariantAnimation::valueChanged, this, [this] { placeBar(currentVisibility()); });
    connect(&m_life, &QVariantAnimation::finished, this, [this] {
        m_bar->hide();
        showNext();
    });
}

void TitledMessageBarHost::enqueue(const QString &title, const QString &message, std::optional<QColor> background,
                                   std::optional<QColor> text)
{
    m_queue.push_back({title, message, background, text});
    if (!isShowing())
        showNext();
}

bool TitledMessageBarHost::closeCurrent()
{
    if (!isShowing())
        return false;
    // Jumps ahead to the start of the exit, so the bar still slides out. One already leaving is
    // not set back. Queued messages stay and follow as usual.
    if (m_life.currentTime() < core::kTitledBarExitStartMs)
        m_life.setCurrentTime(core::kTitledBarExitStartMs);
    return true;
}

void TitledMessageBarHost::showNext()
{
    if (m_queue.empty()) {
        m_bar->hide();
        hide();
        return;
    }
    m_bar->setMessage(m_queue.front());
    m_queue.pop_front();
    setGeometry(parentWidget()->rect());
    // Puts the hidden bar at its resting place just to learn which area it will cover.
    placeBar(1.0);
    // The content behind the bar, blurred once, is what the bar lets through.
    const QRect under = m_bar->geometry();
    // The bar must still be hidden here, or it would appear in its own backdrop. The picture is
    // taken once per message and stretched if the bar changes size.
    const QPixmap behind = parentWidget()->grab(under);
    m_bar->setBackdrop(QPixmap::fromImage(kit::ShadowPainter::blurred(behind.toImage(), kBlurRadius)));
    // Back below the lower edge before it is shown, so it does not flash at its resting place.
    placeBar(0.0);
    show();
    raise();
    m_bar->show();
    QAccessibleEvent alert(m_bar, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    m_life.start();
}

double TitledMessageBarHost::currentVisibility() const
{
    return isShowing() ? core::titledBarFrame(m_life.currentTime()).visibility : 0.0;
}

void TitledMessageBarHost::placeBar(double visibility)
{
    // Keeps the width from going negative in a parent narrower than both margins.
    const int width = std::max(0, this->width() - 2 * kSideMargin);
    const int height = m_bar->heightForWidth(width);
    const int restingY = this->height() - kBottomMargin - height;
    const int hiddenY = this->height();
    // Visibility 0 is just below the host and 1 is at rest. With hiddenY 600 and restingY 500, a
    // visibility of 0.5 gives y = 550.
    m_bar->setGeometry(kSideMargin, int(hiddenY + (restingY - hiddenY) * visibility), width, height);
}

bool TitledMessageBarHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // Done even with no bar up, so the host already fits when the next one comes.
        setGeometry(parentWidget()->rect());
        if (isShowing())
            placeBar(currentVisibility());
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace shell
