/*
 * Builds a fixed, scrolling page from top to bottom in one column: the logo, three titled
 * sections, the contact links and the legal notice. The order of the calls in build() is the order
 * on screen, and the helpers append to the column they are given. It is all made once, in the
 * constructor; afterwards only clicks on the links do anything.
 */
#include "view/home/about_us_screen.h"

#include "generated/assets.h"
#include "kit/soft_surface.h"
#include "product_config.h"
#include "view/home/info_screen_parts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kInset = 20;
constexpr int kLogoInset = 16;
constexpr int kLogoSide = 80;
} // namespace

AboutUsScreen::AboutUsScreen(QWidget *parent) : Screen(parent) { build(); }

void AboutUsScreen::build()
{
    QVBoxLayout *column = info::buildScrollingPage(this, QStringLiteral("About Us"), kInset);
    // The logo comes back without a parent; adding it to the layout puts it into the page's widget
    // tree.
    column->addWidget(buildLogo(), 0, Qt::AlignHCenter);
    column->addSpacing(24);
    _buildSectionTitle(column, QStringLiteral("Our App"));
    _buildSectionBody(column, QStringLiteral("Pellory is designed to make viewing files simple and convenient. Open documents, "
                                             "spreadsheets, text files, images, and videos from one easy-to-use application "
                                             "without switching between multiple programs."));
    column->addSpacing(24);
    _buildSectionTitle(column, QStringLiteral("Our Mission"));
    _buildSectionBody(column, QStringLiteral("Our mission is to provide a fast, reliable, and user-friendly file viewing "
                                             "experience that helps users access their content anytime, anywhere. We focus on "
                                             "simplicity, performance, and accessibility for everyday use."));
    column->addSpacing(24);
    _buildSectionTitle(column, QStringLiteral("Connect With Us"));
    _buildSectionBody(column, QStringLiteral("We value your feedback and suggestions. If you have questions, feature requests, "
                                             "or need support, we'd love to hear from you."));
    column->addSpacing(16);
    _buildContactLink(column, QStringLiteral("outlined/email"), product::kSupportEmail, &info::openSupportEmail);
    _buildContactLink(column, QStringLiteral("outlined/language"), product::kWebsite, &info::openWebsite);
    column->addSpacing(40);
    column->addWidget(info::styledText(product::kLegalNotice, info::footerStyle(), Qt::AlignHCenter, this));
    // Takes up the height left over in a tall window, so the content stays together at the top
    // instead of spreading out.
    column->addStretch(1);
}

QWidget *AboutUsScreen::buildLogo()
{
    auto *surface = new kit::SoftSurface({.depth = 4, .shape = kit::SurfaceShape::Circle});
    auto *layout = new QVBoxLayout(surface);
    layout->setContentsMargins(kLogoInset, kLogoInset, kLogoInset, kLogoInset);
    auto *logo = new QLabel(surface);
    // The picture is asked for in device pixels, while the fixed size below is in logical ones:
    // the label stays 80 by 80 at a ratio of 1 or 2.
    logo->setPixmap(Assets::appLogo().image(devicePixelRatioF()));
    logo->setFixedSize(kLogoSide, kLogoSide);
    logo->setAccessibleName(QStringLiteral("Pellory logo"));
    layout->addWidget(logo);
    // The inset is added on both sides, 80 + 2 * 16 = 112, equal in width and height so that the
    // surface is a true circle.
    surface->setFixedSize(kLogoSide + 2 * kLogoInset, kLogoSide + 2 * kLogoInset);
    return surface;
}

void AboutUsScreen::_buildSectionTitle(QVBoxLayout *column, const QString &text)
{
    column->addWidget(info::styledText(text, info::sectionTitleStyle(), Qt::AlignHCenter, this));
    // The gap to the body belongs to the title; the larger gaps between sections are added by
    // build().
    column->addSpacing(8);
}

void AboutUsScreen::_buildSectionBody(QVBoxLayout *column, const QString &text)
{
    column->addWidget(info::styledText(text, info::sectionBodyStyle(), Qt::AlignHCenter, this));
}

void AboutUsScreen::_buildContactLink(QVBoxLayout *column, const QString &icon, const QString &text, void (*action)())
{
    auto *link = new info::ContactLink(icon, text, this);
    // The action is a plain function without an object, so this screen serves as the context and
    // the connection ends with it.
    connect(link, &QAbstractButton::clicked, this, action);
    column->addWidget(link);
}
