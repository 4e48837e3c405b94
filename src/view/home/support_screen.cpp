/*
 * Fills a scrolling page with the support texts and two contact links. The constructor calls
 * build(), which adds widgets to the column from info::buildScrollingPage from top to bottom, so
 * the order of the calls is the order on screen. Small helpers add a title, a body text or a link,
 * with styles shared with the other information screens. A click on a link runs a plain function
 * that hands the address to the system.
 */
#include "view/home/support_screen.h"

#include "kit/icons.h"
#include "kit/soft_theme.h"
#include "product_config.h"
#include "view/home/info_screen_parts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kInset = 20;
constexpr qreal kAgentIconSize = 60;
} // namespace

SupportScreen::SupportScreen(QWidget *parent) : Screen(parent) { build(); }

void SupportScreen::build()
{
    QVBoxLayout *column = info::buildScrollingPage(this, QStringLiteral("Support"), kInset);
    auto *agent = new QLabel(this);
    agent->setPixmap(kit::Icons::pixmap(QStringLiteral("filled/support_agent"), kAgentIconSize,
                                        QColor::fromRgba(kit::colors::kBlueGrey), devicePixelRatioF()));
    // The label shows only a picture, so this name is what assistive tools can read out.
    agent->setAccessibleName(QStringLiteral("Support"));
    column->addWidget(agent, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    _buildSectionBody(column, QStringLiteral("Thank you for using Pellory.\nWe're committed to providing a smooth and reliable "
                                             "experience. If you have questions, encounter an issue, or would like to share "
                                             "feedback, we're here to help."));
    column->addSpacing(24);
    _buildSectionTitle(column, QStringLiteral("Need Assistance?"));
    // The line breaks and bullets are plain characters in the string; styledText turns each \n
    // into a break, and a double one leaves an empty line.
    _buildSectionBody(column, QStringLiteral("Contact our support team for:\n\u2022 Technical issues and troubleshooting\n"
                                             "\u2022 Bug reports\n\u2022 Feature requests and suggestions\n\u2022 General "
                                             "questions about the application\n\nWe aim to respond as soon as possible."));
    column->addSpacing(24);
    _buildSectionTitle(column, QStringLiteral("Contact Us"));
    // The link's text and its action are passed separately; both use the same product constant, so
    // the address shown is the one written to.
    _buildContactLink(column, QStringLiteral("outlined/email"), product::kSupportEmail, &info::openSupportEmail);
    _buildContactLink(column, QStringLiteral("outlined/language"), product::kWebsite, &info::openWebsite);
    column->addSpacing(12);
    column->addWidget(info::styledText(QStringLiteral("Our team reviews all messages and aims to respond within 24 - 48 hours."),
                                       info::responseNoteStyle(), Qt::AlignHCenter, this));
    column->addSpacing(24);
    _buildSectionTitle(column, QStringLiteral("Feedback"));
    _buildSectionBody(column, QStringLiteral("We value your feedback and continuously work to improve Pellory. Your suggestions "
                                             "help us create a better experience for all users.\n\nThank you for choosing us."));
    column->addStretch(1);
}

// Adds the 8 pixels between a title and its body itself, so callers add nothing between the two.
void SupportScreen::_buildSectionTitle(QVBoxLayout *column, const QString &text)
{
    column->addWidget(info::styledText(text, info::sectionTitleStyle(), Qt::AlignHCenter, this));
    column->addSpacing(8);
}

// Adds no gap below the text, unlike the title helper: build() sets the distance to the next
// section.
void SupportScreen::_buildSectionBody(QVBoxLayout *column, const QString &text)
{
    column->addWidget(info::styledText(text, info::sectionBodyStyle(), Qt::AlignHCenter, this));
}

void SupportScreen::_buildContactLink(QVBoxLayout *column, const QString &icon, const QString &text, void (*action)())
{
    auto *link = new info::ContactLink(icon, text, this);
    // The action takes no arguments, so the checked flag of clicked is dropped. With the screen as
    // context, the connection ends with the screen.
    connect(link, &QAbstractButton::clicked, this, action);
    column->addWidget(link);
}
