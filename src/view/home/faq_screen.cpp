/*
 * Turns a fixed list of question and answer pairs into a scrolling page of cards. The constructor
 * calls build(), which gets its column from info::buildScrollingPage and appends one card per
 * entry in list order. The labels on a card come from info::styledText, so their colours follow
 * the theme without any code here.
 */
#include "view/home/faq_screen.h"

#include "kit/soft_surface.h"
#include "view/home/info_screen_parts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kInset = 16;
constexpr int kCardPadding = 16;
constexpr int kGapBelowCard = 16;
} // namespace

// The list is made on the first call and shared afterwards, so the returned reference stays valid
// for later callers. The numbers are part of the question text: inserting or moving an entry means
// renumbering the others by hand.
const std::vector<FaqScreen::Item> &FaqScreen::items()
{
    static const std::vector<Item> list{
        {"1. What is Pellory?", "Pellory is an application that allows you to open and view documents, spreadsheets, text "
                                "files, images, and videos from one convenient place."},
        {"2. Which file formats are supported?", "Pellory supports common file formats including PDF, XLS, XLSX, CSV, TXT, "
                                                 "image formats, and video files."},
        {"3. How do I open a file?", "Simply click the Choose File button and select a file from your device to start viewing it."},
        {"4. Can I edit files?", "No. Pellory is designed primarily for viewing files quickly and easily."},
        {"5. Does Pellory require an internet connection?", "No. Files stored on your device can be opened and viewed without "
                                                            "an internet connection."},
        {"6. Are my files uploaded anywhere?", "No. Your files remain on your device and are not uploaded by our application."},
        {"7. Why can't a file be opened?", "The file may be corrupted, password-protected, or in a format that is not "
                                           "currently supported."},
        {"8. Is Pellory free to use?", "Yes. Pellory is free to download and use."},
        {"9. How can I contact support?", "You can reach us through the contact information provided in the About section of "
                                          "the application."},
        {"10. Will more file formats be supported in the future?", "We are continually working to improve our application and "
                                                                   "may add support for additional formats in future updates."},
    };
    return list;
}

FaqScreen::FaqScreen(QWidget *parent) : Screen(parent) { build(); }

void FaqScreen::build()
{
    QVBoxLayout *column = info::buildScrollingPage(this, QStringLiteral("FAQ"), kInset);
    for (const Item &item : items()) {
        column->addWidget(_buildFaqItem(item.question, item.answer));
        // The gap follows the last card too, so at least 16 + 16 pixels remain below it: this gap
        // and the page's own inset.
        column->addSpacing(kGapBelowCard);
    }
    // Takes up the spare height of a tall window, so the cards stay together at the top.
    column->addStretch(1);
}

QWidget *FaqScreen::_buildFaqItem(const QString &question, const QString &answer)
{
    auto *card = new kit::SoftSurface({.depth = 2, .intensity = 0.8, .cornerRadius = 12});
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    // With no automatic spacing, the 8 pixels added between the two labels are the whole gap.
    layout->setSpacing(0);
    layout->addWidget(info::styledText(
        question, {.weight = 700, .pixelSize = 16, .color = QColor::fromRgba(kit::colors::kBlack87)}, Qt::AlignLeft, card));
    layout->addSpacing(8);
    layout->addWidget(info::styledText(
        answer, {.pixelSize = 14, .color = QColor::fromRgba(kit::colors::kBlack54), .lineHeight = 1.4}, Qt::AlignLeft, card));
    return card;
}
