#include "view/doc/preview/pdf_error_banner.h"

#include "kit/icons.h"
#include "kit/soft_theme.h"
#include "kit/text_style.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kIconSize = 50;
constexpr QRgb kIconYellow = 0xFFFFEB3B;
constexpr double kMessagePixels = 20;
constexpr double kDetailsPixels = 14;
} // namespace

PdfErrorBanner::PdfErrorBanner(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(kit::colors::kBlue));
    pal.setColor(QPalette::WindowText, QColor::fromRgba(kit::colors::kWhite));
    pal.setColor(QPalette::Text, QColor::fromRgba(kit::colors::kWhite));
    setPalette(pal);

    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setAccessibleName(QStringLiteral("Error"));
    m_message = new QLabel(this);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setFont(kit::TextStyle{.pixelSize = kMessagePixels}.font());
    m_details = new QLabel(this);
    m_details->setAlignment(Qt::AlignCenter);
    m_details->setWordWrap(true);
    m_details->setFont(kit::TextStyle{.pixelSize = kDetailsPixels}.font());
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_details->setAccessibleName(QStringLiteral("Error details"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch(1);
    layout->addWidget(m_icon);
    layout->addWidget(m_message);
    layout->addWidget(m_details);
    layout->addStretch(1);
    refreshIcon();
}

void PdfErrorBanner::setFailure(const QString &message, const QString &details)
{
    m_message->setText(message);
    m_message->setAccessibleName(message);
    m_details->setText(details);
}

QString PdfErrorBanner::message() const { return m_message->text(); }
QString PdfErrorBanner::details() const { return m_details->text(); }

void PdfErrorBanner::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ScreenChangeInternal)
        refreshIcon();
}

void PdfErrorBanner::refreshIcon()
{
    m_icon->setPixmap(kit::Icons::pixmap(QStringLiteral("filled/error"), kIconSize, QColor::fromRgba(kIconYellow),
                                         devicePixelRatioF()));
    m_icon->setFixedHeight(kIconSize);
}
