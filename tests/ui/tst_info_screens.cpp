// About, FAQ, Support and the privacy-policy page.
#include "app_fixture.h"

#include "kit/soft_icon_button.h"
#include "kit/soft_theme.h"
#include "kit/spinner.h"
#include "kit/theme_host.h"
#include "product_config.h"
#include "view/home/about_us_screen.h"
#include "view/home/faq_screen.h"
#include "view/home/info_screen_parts.h"
#include "view/home/privacy_policy_screen.h"
#include "view/home/support_screen.h"

#include <QDesktopServices>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QWebEngineView>

// Stands in for the system's browser and mail program. QDesktopServices calls the slot by its
// name, so it must remain a slot named `handle` that takes a QUrl.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void handle(const QUrl &url) { urls << url; }
};

class TestInfoScreens : public QObject
{
    Q_OBJECT
private slots:
    void screensShowTheirTexts_data();
    void screensShowTheirTexts();
    void faqHasTenCardsInOrder();
    void contactLinksGoToTheSystem();
    void lowWindowScrollsTheBodyUnderAFixedHeader();
    void paragraphsKeepAReadingMeasure();
    void darkVariantTextsAreReadable_data();
    void darkVariantTextsAreReadable();
    void privacyPolicyWaitsThenShowsThePage();
    void leavingThePrivacyPolicyEarlyDisposesOfTheWebView();

private:
    // A label's accessible name wins over its text, so expected strings must be written as the
    // accessible name where there is one. The search covers nested labels, hidden ones included.
    static QStringList texts(QWidget *screen)
    {
        QStringList out;
        for (QLabel *label : screen->findChildren<QLabel *>())
            out << (label->accessibleName().isEmpty() ? label->text() : label->accessibleName());
        return out;
    }
    template <class T>
    static T *push(MyApp &app)
    {
        // The stack calls the factory to make the screen, so T needs a default constructor. The
        // cast gives null if something else ended up on top.
        app.stack()->pushScreen<T>([] { return new T; });
        return qobject_cast<T *>(app.stack()->top());
    }
};

void TestInfoScreens::screensShowTheirTexts_data()
{
    // The number selects the screen in the test below: 0 is About Us, 1 is Support and anything
    // else is the FAQ.
    QTest::addColumn<int>("screen");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("About Us") << 0
                              << QStringList{"About Us", "Our App", "Our Mission", "Connect With Us",
                                             "We value your feedback and suggestions. If you have questions, feature "
                                             "requests, or need support, we'd love to hear from you.",
                                             product::kLegalNotice};
    QTest::newRow("Support") << 1
                             << QStringList{"Support", "Need Assistance?", "Contact Us", "Feedback",
                                            "Our team reviews all messages and aims to respond within 24 - 48 hours.",
                                            "Contact our support team for:\n\u2022 Technical issues and troubleshooting\n"
                                            "\u2022 Bug reports\n\u2022 Feature requests and suggestions\n\u2022 General "
                                            "questions about the application\n\nWe aim to respond as soon as possible."};
    // One question and its answer stand for the cards here; their number and order have a test of
    // their own.
    QTest::newRow("FAQ") << 2 << QStringList{"FAQ", "4. Can I edit files?",
                                             "No. Pellory is designed primarily for viewing files quickly and easily."};
}

void TestInfoScreens::screensShowTheirTexts()
{
    QFETCH(int, screen);
    QFETCH(QStringList, expected);
    auto app = makeApp();
    // The casts give the branches of the conditional a common type. Only the chosen screen is
    // created and pushed.
    QWidget *shown = screen == 0 ? static_cast<QWidget *>(push<AboutUsScreen>(*app))
                     : screen == 1 ? static_cast<QWidget *>(push<SupportScreen>(*app))
                                   : static_cast<QWidget *>(push<FaqScreen>(*app));
    const QStringList found = texts(shown);
    // Each expected string must equal a whole label, but order is ignored and further labels are
    // allowed.
    for (const QString &text : expected)
        QVERIFY2(found.contains(text), qPrintable(text));
}

void TestInfoScreens::faqHasTenCardsInOrder()
{
    const auto &items = FaqScreen::items();
    QCOMPARE(items.size(), size_t(10));
    // Numbering starts at 1 while the index starts at 0. The point and space in the prefix keep
    // "1. " from matching "10. ".
    for (size_t i = 0; i < items.size(); ++i)
        QVERIFY(items[i].question.startsWith(QString::number(i + 1) + QStringLiteral(". ")));
    QCOMPARE(items[9].question, QStringLiteral("10. Will more file formats be supported in the future?"));
}

void TestInfoScreens::contactLinksGoToTheSystem()
{
    UrlCatcher catcher;
    // These handlers apply to the whole process. With both schemes redirected, a click ends up in
    // `catcher` and opens no browser or mail program.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "handle");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "handle");
    auto app = makeApp();
    AboutUsScreen *about = push<AboutUsScreen>(*app);
    const auto links = about->findChildren<info::ContactLink *>();
    QCOMPARE(links.size(), 2);
    // The whole row reacts, not only its text.
    for (info::ContactLink *link : links)
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(3, link->height() / 2));
    // The catcher keeps the order of the clicks, so the mail link must be found before the website
    // link. The website is expected with a slash at the end, and QUrl treats an address without
    // that slash as a different one.
    QCOMPARE(catcher.urls, (QList<QUrl>{QUrl(QStringLiteral("mailto:") + product::kSupportEmail),
                                        QUrl(product::kWebsite + QStringLiteral("/"))}));
    // The catcher is a local object, so the handlers have to go before it is destroyed; later
    // links would otherwise be sent to it.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void TestInfoScreens::lowWindowScrollsTheBodyUnderAFixedHeader()
{
    // The low height is what makes the text overflow; in a tall window the scroll range could be
    // zero.
    auto app = makeApp(600, 420);
    SupportScreen *support = push<SupportScreen>(*app);
    // Lets pending layout work run, since the scroll range and positions are only meaningful after
    // it.
    QCoreApplication::processEvents();
    auto *scroll = support->findChild<QScrollArea *>();
    QVERIFY(scroll);
    // A maximum above zero means that the contents are taller than the visible area.
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    QVERIFY(scroll->y() > 0); // the header sits above the scrolling body
}

// At 1280 pixels a paragraph runs to about 75 characters, centred, not across the window.
void TestInfoScreens::paragraphsKeepAReadingMeasure()
{
    auto app = makeApp(1280, 800);
    AboutUsScreen *about = push<AboutUsScreen>(*app);
    QCoreApplication::processEvents();
    QLabel *paragraph = nullptr;
    for (QLabel *label : about->findChildren<QLabel *>())
        if (label->accessibleName().startsWith(QStringLiteral("We value your feedback")))
            paragraph = label;
    QVERIFY(paragraph);
    // The limit follows the label's own font, so it holds for other fonts and sizes. Eighty
    // average characters leave a little room above the intended measure.
    const int perCharacter = paragraph->fontMetrics().averageCharWidth();
    QVERIFY2(paragraph->width() <= 80 * perCharacter, qPrintable(QString::number(paragraph->width())));
    // The label may sit several widgets deep, so its position is converted to the screen's
    // coordinates before the centres are compared. For a screen 1280 wide, the label's centre must
    // lie less than 20 pixels from 640.
    const QRect onScreen(paragraph->mapTo(about, QPoint(0, 0)), paragraph->size());
    QVERIFY(std::abs(onScreen.center().x() - about->width() / 2) < 20);
}

void TestInfoScreens::darkVariantTextsAreReadable_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("About Us") << QStringLiteral("About Us");
    QTest::newRow("FAQ") << QStringLiteral("FAQ");
    QTest::newRow("Support") << QStringLiteral("Support");
    QTest::newRow("Privacy Policy") << QStringLiteral("Privacy Policy");
}

void TestInfoScreens::darkVariantTextsAreReadable()
{
    QFETCH(QString, screen);
    auto app = makeApp();
    shell::Screen *pushed = screen == QLatin1String("About Us") ? static_cast<shell::Screen *>(push<AboutUsScreen>(*app))
                            : screen == QLatin1String("FAQ")    ? static_cast<shell::Screen *>(push<FaqScreen>(*app))
                            : screen == QLatin1String("Support") ? static_cast<shell::Screen *>(push<SupportScreen>(*app))
                                                                 : static_cast<shell::Screen *>(push<PrivacyPolicyScreen>(*app));
    // Reads the palettes afresh on each call. Labels without text are left out, and the rest keep
    // their order, so entry i of the light list and of the dark list belong to the same label.
    auto colours = [&] {
        QList<QColor> out;
        for (QLabel *label : pushed->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                out << label->palette().color(QPalette::WindowText);
        return out;
    };
    const QList<QColor> light = colours();
    QVERIFY(!light.isEmpty());
    // The theme is shared by the whole process, and the labels must follow at once: their colours
    // are read without the event loop running in between.
    kit::ThemeHost::instance().setDark(true);
    const QList<QColor> dark = colours();
    // Switched back before the checks, because a failed check leaves the function and would leave
    // the dark theme on for later tests.
    kit::ThemeHost::instance().setDark(false);
    // Guards the loop, which uses one index for both lists.
    QCOMPARE(dark.size(), light.size());
    for (qsizetype i = 0; i < light.size(); ++i) {
        // Light variant: black at some emphasis; dark variant: white at that same emphasis, but
        // never fainter than reads on the dark base.
        QCOMPARE(light[i].rgb() & 0xFFFFFF, 0u);
        // If the minimum were 150, for example, a light alpha of 120 would become 150 in the dark,
        // while 200 would stay 200.
        QCOMPARE(dark[i], QColor(255, 255, 255, std::max(light[i].alpha(), kit::SoftTheme::dark().minTextAlpha)));
    }
    QCOMPARE(colours(), light); // and back
}

void TestInfoScreens::privacyPolicyWaitsThenShowsThePage()
{
    auto app = makeApp();
    PrivacyPolicyScreen *policy = push<PrivacyPolicyScreen>(*app);
    // Nothing has run the event loop since the push, so this sees the screen before its deferred
    // initialisation. Processing events any earlier could make the check fail.
    QVERIFY(!policy->isInitialized());
    QVERIFY(policy->isLoading());
    QVERIFY(texts(policy).contains(PrivacyPolicyScreen::kWaitingText));
    QCOMPARE(policy->pageAddress(), QUrl(product::kPrivacyPolicyUrl));
    // Runs the event loop until initialisation is done. Loading goes on after that, so the spinner
    // must still be visible on the next line.
    QTRY_VERIFY(policy->isInitialized());
    QVERIFY(policy->findChild<kit::Spinner *>()->isVisible());
    // The address cannot be reached here; the engine's own page counts as navigation completed.
    QTRY_VERIFY_WITH_TIMEOUT(!policy->isLoading(), 30000);
    QVERIFY(!policy->findChild<kit::Spinner *>()->isVisible());
}

// Covers leaving at two moments: before the deferred initialisation has run, and after the web
// view has been made.
void TestInfoScreens::leavingThePrivacyPolicyEarlyDisposesOfTheWebView()
{
    auto app = makeApp();
    PrivacyPolicyScreen *policy = push<PrivacyPolicyScreen>(*app);
    QPointer<PrivacyPolicyScreen> alive(policy);
    app->stack()->pop(); // before initialisation ran
    // A QPointer becomes null when its object is destroyed. It is checked straight after pop(), so
    // the screen must be deleted there and then, not later from the event loop.
    QVERIFY(!alive);
    // Gives anything the first screen left in the event queue a chance to run now that the screen
    // is gone; it must do no harm.
    QCoreApplication::processEvents();
    policy = push<PrivacyPolicyScreen>(*app);
    QTRY_VERIFY(policy->isInitialized());
    // Looked up only after initialisation, because the test counts on the view existing from then
    // on.
    QPointer<QWebEngineView> view = policy->findChild<QWebEngineView *>();
    QVERIFY(view);
    app->stack()->pop();
    // The web view must go together with its screen; one left behind would keep this pointer set.
    QVERIFY(!view);
}

QTEST_MAIN(TestInfoScreens)
#include "tst_info_screens.moc"
