/*
 * Builds the parts the information screens share: a header with a back button, labels that follow
 * the theme, clickable contact rows and the scrolling page that holds them. A screen calls
 * buildScrollingPage once, then fills the returned column with its own widgets, such as styledText
 * labels and ContactLink rows. Text colours are given as light-variant values and resolved through
 * kit::theme(), again after each themeChanged from the shared ThemeHost.
 */
#include "view/home/info_screen_parts.h"

#include "core/layout/animation_curves.h"

#include "kit/icons.h"
#include "kit/soft_icon_button.h"
#include "kit/soft_scroll_area.h"
#include "kit/soft_theme.h"
#include "kit/theme_host.h"
#include "product_config.h"
#include "shell/navigator.h"

#include <QDesktopServices>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QUrl>
#include <algorithm>

namespace info {
namespace {
constexpr int kInset = 8;
constexpr double kBackDepth = 4;
// The header keeps the back button's shadows whole at the screen's edges, lifted under the pointer too.
constexpr int kHeaderInset = std::max(kInset, kit::shadowReach(kBackDepth + core::kHoverLiftDepth));
constexpr int kGap = 12;
constexpr int kRightSpace = 48;
constexpr qreal kBackIconSize = 20;
constexpr qreal kLinkIconSize = 18;
constexpr int kLinkGap = 8;
constexpr int kLinkPadding = 4;
} // namespace

// The lambda keeps the light-variant colour and resolves it anew at each theme change, so
// readableText starts from the original value and not from one already converted.
void followTheme(QLabel *label, QRgb lightVariantColor)
{
    auto apply = [label, lightVariantColor] {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, kit::theme().readableText(lightVariantColor));
        label->setPalette(pal);
    };
    apply();
    // The label is the connection's context: when it is destroyed the connection ends, and the
    // captured pointer is not used again.
    QObject::connect(&kit::ThemeHost::instance(), &kit::ThemeHost::themeChanged, label, apply);
}

QWidget *buildHeader(const QString &title, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(kHeaderInset, kHeaderInset, kHeaderInset, kHeaderInset);
    layout->setSpacing(0);
    auto *back = new kit::SoftIconButton(QStringLiteral("filled/arrow_back_ios_new"), QStringLiteral("Back"),
                                         {.depth = kBackDepth, .shape = kit::SurfaceShape::Circle}, row);
    back->setIconSpec(QStringLiteral("filled/arrow_back_ios_new"), kBackIconSize);
    QObject::connect(back, &QAbstractButton::clicked, row, [] { shell::Navigator::pop(); });
    layout->addWidget(back);
    layout->addSpacing(kGap);
    auto *label = new QLabel(title, row);
    label->setFont(kit::TextStyle{.family = kit::kHandwritingFamily, .pixelSize = 24}.font());
    label->setAlignment(Qt::AlignCenter);
    followTheme(label, kit::colors::kBlack);
    layout->addWidget(label, 1);
    // Fixed room opposite the back button, which keeps the centred title from running up to the
    // right edge.
    layout->addSpacing(kRightSpace);
    return row;
}

kit::TextStyle sectionTitleStyle()
{
    return {.family = kit::kHandwritingFamily, .weight = 700, .pixelSize = 22, .color = QColor::fromRgba(kit::colors::kBlack87)};
}

kit::TextStyle sectionBodyStyle()
{
    return {.pixelSize = 15, .color = QColor::fromRgba(kit::colors::kBlack54), .lineHeight = 1.5};
}

kit::TextStyle responseNoteStyle()
{
    return {.pixelSize = 13, .color = QColor::fromRgba(kit::colors::kBlack45), .italic = true};
}

kit::TextStyle footerStyle()
{
    return {.weight = 500, .pixelSize = 12, .color = QColor::fromRgba(kit::colors::kBlack54)};
}

QLabel *styledText(const QString &text, const kit::TextStyle &style, Qt::Alignment alignment, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFont(style.font());
    label->setWordWrap(true);
    label->setAlignment(alignment);
    followTheme(label, style.color.value_or(QColor::fromRgba(kit::colors::kBlack)).rgba());
    if (style.lineHeight > 0) {
        // Rich text is the only way a label takes a line height; the text itself stays plain.
        QString html = text.toHtmlEscaped();
        // Escaping has to come first; done after this step, it would turn the inserted break tags
        // into visible text.
        html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        label->setTextFormat(Qt::RichText);
        // A lineHeight of 1.5 becomes 150%. The text goes in with the last arg(), so a "%1" or
        // "%2" inside it is not taken for a placeholder.
        label->setText(QStringLiteral("<div style=\"line-height:%1%\">%2</div>").arg(int(style.lineHeight * 100)).arg(html));
    } else {
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
    }
    // Assistive tools get the original text, without the HTML wrapping.
    label->setAccessibleName(text);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

ContactLink::ContactLink(const QString &icon, const QString &text, QWidget *parent) : QAbstractButton(parent), m_icon(icon)
{
    setText(text);
    setAccessibleName(text);
    setFont(kit::TextStyle{.pixelSize = 15}.font());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The colours are looked up in paintEvent, so a theme change needs only a repaint.
    connect(&kit::ThemeHost::instance(), &kit::ThemeHost::themeChanged, this, qOverload<>(&QWidget::update));
}

QSize ContactLink::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The cast drops the fraction and the 1 makes up for it: a text advance of 120.6 gives 18 + 8
    // + 120.6 = 146.6, cut to 146, then 147. The height follows the taller of text and icon, plus
    // 4 above and below.
    return {int(kLinkIconSize + kLinkGap + metrics.horizontalAdvance(text())) + 1,
            int(std::max<qreal>(metrics.height(), kLinkIconSize)) + 2 * kLinkPadding};
}

void ContactLink::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Pressed is tested before focused, so a link that is both shows only the press fill.
    if (isDown())
        painter.fillRect(rect(), kit::theme().text(0x19000000));
    else if (hasFocus())
        painter.fillRect(rect(), kit::theme().text(0x0A000000));
    const QFontMetricsF metrics(font());
    const qreal contentWidth = kLinkIconSize + kLinkGap + metrics.horizontalAdvance(text());
    // Icon, gap and text are centred as one block: at a width of 400 and a text advance of 120 the
    // block is 146 wide, x is 127 and the text starts at 153.
    const qreal x = (width() - contentWidth) / 2;
    const QColor colour = kit::theme().text(kit::colors::kBlack54);
    const QPixmap icon = kit::Icons::pixmap(m_icon, kLinkIconSize, colour, devicePixelRatioF());
    kit::Icons::draw(painter, QRectF(x, (height() - kLinkIconSize) / 2, kLinkIconSize, kLinkIconSize), icon);
    painter.setFont(font());
    painter.setPen(colour);
    painter.drawText(QRectF(x + kLinkIconSize + kLinkGap, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void openSupportEmail() { QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + product::kSupportEmail)); }

// The slash is added only for opening; the Support screen shows product::kWebsite as it stands.
void openWebsite() { QDesktopServices::openUrl(QUrl(product::kWebsite + QLatin1Char('/'))); }

} // namespace info

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace info {

namespace {
constexpr int kReadingCharacters = 75;
} // namespace

// The screen must not have a layout yet, since one is installed on it here. Only the scroll area
// gets a stretch factor, so the header keeps its height and the body takes the rest. The returned
// column has zero spacing and no stretch: callers add their own gaps and a final stretch.
QVBoxLayout *buildScrollingPage(QWidget *screen, const QString &title, int inset)
{
    auto *outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildHeader(title, screen));
    auto *scroll = new kit::SoftScrollArea(screen);
    auto *content = new QWidget;
    // Lines of about 75 characters of the body text, however wide the window: the page's
    // column keeps that measure, centred.
    auto *centre = new QHBoxLayout(content);
    centre->setContentsMargins(0, 0, 0, 0);
    auto *page = new QWidget(content);
    // The measure is meant for the text alone, so both side insets are added to it: an average
    // character width of 7 and an inset of 16 give 75 * 7 + 32 = 557 pixels.
    page->setMaximumWidth(kReadingCharacters * QFontMetrics(sectionBodyStyle().font()).averageCharWidth() + 2 * inset);
    centre->addWidget(page);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(0);
    scroll->setContent(content);
    outer->addWidget(scroll, 1);
    return column;
}

} // namespace info
