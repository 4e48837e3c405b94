// Contrast of what the screens paint, in both variants, by relative luminance: texts at least
// 4.5:1 and controls at least 3:1 against what lies under them. Colours set on purpose that
// read fainter are listed with their values, so that they stay deliberate.
#include "app_fixture.h"
#include "fake_audio_player.h"

#include "kit/soft_theme.h"
#include "kit/spinner.h"
#include "kit/styled_label.h"
#include "kit/theme_host.h"
#include "shell/viewer_frame.h"
#include "view/doc/doc_viewer/audio_controller.h"
#include "view/doc/doc_viewer/audio_player.h"
#include "view/doc/media/control_tile.h"
#include "view/doc/media/progress_slider.h"
#include "view/doc/media/wave_visualizer.h"
#include "view/home/about_us_screen.h"
#include "view/home/faq_screen.h"
#include "view/home/privacy_policy_screen.h"
#include "view/home/support_screen.h"

#include <QLabel>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cmath>

using namespace std::chrono_literals;

namespace {

// The choice of limit for a measured pair: Text asks for 4.5:1 and Control for 3:1. It travels
// through the test table as a column, and paintedColoursAreReadable turns it into the number.
enum class Need { Text, Control };

// One painted thing: its ink as it lands on its ground, and that ground; both opaque.
struct Painted {
    // Must already be blended onto the ground: luminance reads only red, green and blue, so a
    // translucent ink would be measured as if it were solid.
    QColor ink;
    QColor ground;
};

// Undoes the sRGB curve for one channel from 0 to 255, giving 0 to 1. Channels up to 10 take the
// straight branch (10 / 255 is about 0.039); from 11 on the power branch applies.
double linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
// The weights add up to 1, so white gives 1 and black 0. Alpha is ignored.
double luminance(const QColor &c)
{
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}
// Taking the larger luminance as the numerator makes the argument order irrelevant. Black and
// white give 1.05 / 0.05 = 21, and two equal colours give 1, the lowest possible result.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// Blends by the alpha of `top` and treats `ground` as opaque; the result is opaque. Black with
// alpha 0x59 (about 0.35) over 238 gives 238 * 0.651, rounded to 155 in each channel.
QColor over(const QColor &top, const QColor &ground)
{
    const double a = top.alphaF();
    auto mix = [a](int t, int g) { return int(std::lround(t * a + g * (1 - a))); };
    return QColor(mix(top.red(), ground.red()), mix(top.green(), ground.green()), mix(top.blue(), ground.blue()));
}
// Allows a difference of 2 per channel, so that rounding in blending or painting doesn't break a
// match. Alpha isn't compared.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

// The window's pixel at `p` of `widget`, as the whole window paints it.
QColor pixel(QWidget *widget, QPointF p)
{
    // Grabbing the window rather than the widget brings in whatever the parents paint beneath it.
    // The image is in device pixels while widget positions are logical, hence the scaling: at
    // ratio 2, window point (10, 5) is read at (20, 10).
    const QImage shot = widget->window()->grab().toImage();
    const QPointF at = QPointF(widget->mapTo(widget->window(), p.toPoint())) * shot.devicePixelRatio();
    return shot.pixelColor(at.toPoint());
}
// A label's text colour over what shows at its first visible corner, where no glyph reaches.
Painted textOf(QLabel *label)
{
    // Starts from the visible region because a label may be partly clipped by its parents, and its
    // own corner would then lie under something else.
    const QColor ground = pixel(label, label->visibleRegion().boundingRect().topLeft());
    return {over(label->palette().color(QPalette::WindowText), ground), ground};
}
// The texts of `screen` that show in the window.
QList<Painted> textsOf(QWidget *screen)
{
    QList<Painted> out;
    // Labels that are hidden or wholly clipped, have no text or show a pixmap are skipped, as they
    // have no readable ink to measure. If none is left the list is empty, which the test counts as
    // a failure.
    for (QLabel *label : screen->findChildren<QLabel *>())
        if (!label->visibleRegion().isEmpty() && !label->text().isEmpty() && label->pixmap().isNull())
            out << textOf(label);
    return out;
}
// The pixel of `widget` that stands out most from `ground`: the stroke of a drawn mark.
QColor strongestPixel(QWidget *widget, const QColor &ground)
{
    const QImage shot = widget->window()->grab().toImage();
    // The widget's rectangle in the image's device pixels, matching the coordinates that the loops
    // below read.
    const QRect area(widget->mapTo(widget->window(), QPoint(0, 0)) * shot.devicePixelRatio(),
                     widget->size() * shot.devicePixelRatio());
    // Starting from the ground, whose contrast with itself is 1, means a widget that drew nothing
    // yields a ratio of 1 and fails the limit. Softened edge pixels lose to the full stroke colour
    // because they lie closer to the ground.
    QColor best = ground;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (const QColor c = shot.pixelColor(x, y); contrast(c, ground) > contrast(best, ground))
                best = c;
    return best;
}

// Colours given on purpose that read fainter than the rule, as ink on ground: a painted pair
// that is one of these is taken as it is.
struct Deliberate {
    const char *what;
    QRgb ink;
    QRgb ground;
    // Both colours have to match. The listed ink keeps its alpha through fromRgba and is blended
    // over the ground actually painted, so it compares with the already blended ink: the paused
    // bars' 0x59000000 on 0xEEEEEE matches greys from about 153 to 157.
    [[nodiscard]] bool matches(const Painted &p) const
    {
        return near(p.ground, QColor::fromRgba(ground)) && near(p.ink, over(QColor::fromRgba(ink), p.ground));
    }
};
// Values are 0xAARRGGBB. A match goes by colours alone, not by part or theme, so an entry excuses
// the same pair wherever it is painted. White on 0xEEEEEE, for example, is only about 1.16:1 and
// would fail as a control.
const Deliberate kDeliberate[]{
    {"file-name line: grey 400 on the audio header, in both variants", 0xFFBDBDBD, 0xFFF4F6F8},
    {"paused bars: black at 35 % on the light base", 0x59000000, 0xFFEEEEEE},
    {"slider thumb: white on the light base", 0xFFFFFFFF, 0xFFEEEEEE},
    {"information screens' bodies and footers: black at 54 % on the light base", 0x8A000000, 0xFFEEEEEE},
    {"response-time note: black at 45 % on the light base", 0x73000000, 0xFFEEEEEE},
};

// Keeps the app alive while its screen is being read: `screen` is a plain pointer, usable only as
// long as `app` exists. The log is created up front because the player factory needs it before the
// app is built.
struct AudioSetup {
    std::unique_ptr<MyApp> app;
    AudioViewerScreen *screen = nullptr;
    std::shared_ptr<FakeAudioPlayer::Log> log = std::make_shared<FakeAudioPlayer::Log>();
};

} // namespace

class TestContrast : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every data row, also a failed one. The theme and the player factory are shared by
    // the whole process, so without this a dark row or a fake player would leak into the next one.
    void cleanup()
    {
        kit::ThemeHost::instance().setDark(false);
        AudioController::setPlayerFactory({});
    }
    void paintedColoursAreReadable_data();
    void paintedColoursAreReadable();
    void webViewWaitsInTheBaseColour_data();
    void webViewWaitsInTheBaseColour();

private:
    static QList<Painted> measure(const QString &part);
    static QList<Painted> measureAudio(const QString &part);
    // The audio viewer after the theme switched, with a 3-minute file open and `playing`.
    static AudioSetup openAudio(FakeFileDialog &dialog, bool playing);
    // Relies on the pushed screen being on top of the stack as soon as pushScreen returns; if the
    // top is of another type, the cast gives null.
    template <class T>
    static T *push(MyApp &app)
    {
        app.stack()->pushScreen<T>([] { return new T; });
        return qobject_cast<T *>(app.stack()->top());
    }
};

void TestContrast::paintedColoursAreReadable_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<Need>("need");
    // The names double as keys: measure and measureAudio choose their branch by whole name, prefix
    // or suffix, so renaming a part here can send it down another path.
    const QList<std::pair<QString, Need>> parts{
        // the audio viewer
        {QStringLiteral("position time"), Need::Text},
        {QStringLiteral("duration time"), Need::Text},
        {QStringLiteral("playing bars"), Need::Control},
        {QStringLiteral("paused bars"), Need::Control},
        {QStringLiteral("played track"), Need::Control},
        {QStringLiteral("played against the rest of the track"), Need::Control},
        {QStringLiteral("slider thumb"), Need::Control},
        {QStringLiteral("play tile face"), Need::Control},
        {QStringLiteral("play tile label"), Need::Text},
        {QStringLiteral("loading spinner"), Need::Control},
        {QStringLiteral("viewer title"), Need::Text},
        {QStringLiteral("file-name line"), Need::Text},
        // the titled message bar over the home screen
        {QStringLiteral("message bar title"), Need::Text},
        {QStringLiteral("message bar message"), Need::Text},
        // the other screens' main texts
        {QStringLiteral("home product name"), Need::Text},
        {QStringLiteral("About Us texts"), Need::Text},
        {QStringLiteral("FAQ texts"), Need::Text},
        {QStringLiteral("Support texts"), Need::Text},
        {QStringLiteral("privacy waiting text"), Need::Text},
    };
    for (const auto &[part, need] : parts)
        for (const bool dark : {false, true})
            QTest::addRow("%s, %s", qPrintable(part), dark ? "dark" : "light") << part << dark << need;
}

void TestContrast::paintedColoursAreReadable()
{
    QFETCH(QString, part);
    QFETCH(bool, dark);
    QFETCH(Need, need);
    // Set before measure builds the app, so that the screens come up in the row's theme; openAudio
    // alone goes through light first.
    kit::ThemeHost::instance().setDark(dark);
    const QList<Painted> painted = measure(part);
    // An empty list means that the part wasn't found or never loaded; without this check the loop
    // would pass without measuring anything.
    QVERIFY(!painted.isEmpty());
    for (const Painted &p : painted) {
        // Listed pairs are let through before the limit is applied; all others must meet it, and
        // the first that doesn't ends the row with its colours and ratio.
        if (std::any_of(std::begin(kDeliberate), std::end(kDeliberate),
                        [&](const Deliberate &d) { return d.matches(p); }))
            continue;
        const double least = need == Need::Text ? 4.5 : 3.0;
        QVERIFY2(contrast(p.ink, p.ground) >= least, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                                                    .arg(p.ink.name(), p.ground.name())
                                                                    .arg(contrast(p.ink, p.ground), 0, 'f', 2)));
    }
}

AudioSetup TestContrast::openAudio(FakeFileDialog &dialog, bool playing)
{
    AudioSetup s;
    // Installed before the screen exists, so that the fake is in place whenever the controller
    // asks for a player.
    AudioController::setPlayerFactory(FakeAudioPlayer::factory(s.log));
    const bool dark = kit::ThemeHost::instance().isDark();
    kit::ThemeHost::instance().setDark(false); // built light, then switched: the parts follow live
    s.app = makeApp(800, 700);
    s.screen = push<AudioViewerScreen>(*s.app);
    kit::ThemeHost::instance().setDark(dark);
    // The answer has to be queued before pickAudio, which asks for the file.
    dialog.queue(FakeFileDialog::chosen(QStringLiteral("/music/Song.mp3")));
    s.screen->controller()->pickAudio();
    // Runs the event loop until loading ends. On timeout the setup goes back without the player
    // signals, and measureAudio has to cope with that.
    if (!QTest::qWaitFor([&] { return !s.screen->controller()->isLoading(); }))
        return s;
    // 90 of 180 seconds puts the slider at its half, which the sample points in measureAudio
    // depend on.
    emit s.log->player->durationChanged(180s);
    emit s.log->player->positionChanged(90s);
    emit s.log->player->stateChanged(playing ? AudioPlayer::State::Playing : AudioPlayer::State::Paused);
    // Settle the bars' glide: retarget long after, then read long after that.
    s.screen->waveVisualizer()->advance(0.5, 1e7);
    s.screen->waveVisualizer()->advance(0.5, 2e7);
    return s;
}

QList<Painted> TestContrast::measureAudio(const QString &part)
{
    // Declared before the setups below, so it is destroyed after the app that uses it.
    FakeFileDialog dialog;
    if (part == QLatin1String("loading spinner")) {
        // Doesn't go through openAudio, which waits for loading to finish; here the player is held
        // back before the file is picked, so that the spinner stays up to be read.
        AudioSetup s;
        AudioController::setPlayerFactory(FakeAudioPlayer::factory(s.log));
        s.log->hold = true;
        s.app = makeApp(800, 700);
        s.screen = push<AudioViewerScreen>(*s.app);
        dialog.queue(FakeFileDialog::chosen(QStringLiteral("/music/Song.mp3")));
        s.screen->controller()->pickAudio();
        kit::Spinner *spinner = s.screen->spinner();
        if (!QTest::qWaitFor([&] { return spinner->isVisible(); }))
            return {};
        const QColor ground = pixel(spinner, {0, 0});
        return {{strongestPixel(spinner, ground), ground}};
    }
    // Every part except the paused bars is read while playing.
    AudioSetup s = openAudio(dialog, part != QLatin1String("paused bars"));
    AudioViewerScreen *screen = s.screen;
    if (!screen->waveVisualizer())
        return {};
    if (part == QLatin1String("position time"))
        return {textOf(screen->positionLabel())};
    if (part == QLatin1String("duration time"))
        return {textOf(screen->durationLabel())};
    if (part == QLatin1String("viewer title"))
        return {textOf(screen->frame()->titleLabel())};
    if (part == QLatin1String("file-name line"))
        return {textOf(screen->frame()->fileNameLabel())};
    if (part.startsWith(QLatin1String("play tile"))) {
        ControlTile *tile = screen->playPauseTile();
        // Sampled 4 pixels in from the left edge at mid-height, away from the mark in the middle.
        // The face is then compared with the theme's base colour, and the mark with the face.
        const QColor face = pixel(tile, {4, tile->height() / 2.0});
        if (part.endsWith(QLatin1String("face")))
            return {{face, kit::theme().baseColor}};
        return {{strongestPixel(tile, face), face}};
    }
    if (part.endsWith(QLatin1String("bars"))) {
        WaveVisualizer *wave = screen->waveVisualizer();
        const QColor ground = pixel(wave, wave->displayRect().topLeft() + QPointF(1, 1));
        QList<Painted> out;
        // Ink comes from the bars' own colour values, blended over the sampled ground, and each
        // bar is a pair of its own, so a single faint bar fails the row.
        for (const auto &bar : wave->bars()) {
            const QColor ink =
                QColor::fromRgbF(float(bar.color.r), float(bar.color.g), float(bar.color.b), float(bar.color.a));
            out << Painted{over(ink, ground), ground};
        }
        return out;
    }
    // The thumb stands at the middle; the played part left of it, the rest right of it.
    ProgressSlider *slider = screen->slider();
    const double cy = slider->height() / 2.0 - 1;
    // The track is inset by the halo radius at both ends, so fractions of `width` counted from
    // `left` are positions along it: a quarter lies in the played part, three quarters in the
    // rest.
    const double left = ProgressSlider::kHaloRadius, width = slider->width() - 2 * left;
    // Taken above the track at the same x as the played sample, so that it shows what lies beneath
    // the slider.
    const QColor ground = pixel(slider, {left + width / 4, cy - ProgressSlider::kHaloRadius + 2});
    const QColor played = pixel(slider, {left + width / 4, cy});
    if (part == QLatin1String("played track"))
        return {{played, ground}};
    // Here the unplayed track serves as the ground, since the two parts have to be told apart from
    // each other.
    if (part == QLatin1String("played against the rest of the track"))
        return {{played, pixel(slider, {left + 3 * width / 4, cy})}};
    return {{pixel(slider, {left + width / 2, cy}), ground}}; // the thumb
}

QList<Painted> TestContrast::measure(const QString &part)
{
    if (part.startsWith(QLatin1String("message bar"))) {
        auto app = makeApp(800, 700);
        shell::Navigator::showError(QStringLiteral("Could not load audio file"));
        shell::TitledMessageBar *bar = shell::Navigator::messageBars()->bar();
        const QImage shot = bar->grab().toImage();
        // Half the padding in from the left edge, so no text is hit. The bar is grabbed by itself,
        // which makes the point relative to the bar and not to the window.
        const QColor ground =
            shot.pixelColor(QPoint(shell::titled_bar::kPadding / 2, bar->height() / 2) * shot.devicePixelRatio());
        // Depends on the title being the first label found in the bar and the message the second.
        auto *label = bar->findChildren<QLabel *>().value(part.endsWith(QLatin1String("title")) ? 0 : 1);
        return {{over(label->palette().color(QPalette::WindowText), ground), ground}};
    }
    if (part == QLatin1String("home product name")) {
        auto app = makeApp(800, 700);
        for (kit::StyledLabel *label : app->stack()->top()->findChildren<kit::StyledLabel *>())
            if (label->fullText() == QLatin1String("Pellory"))
                return {textOf(label)};
        return {};
    }
    if (part.endsWith(QLatin1String(" texts")) || part == QLatin1String("privacy waiting text")) {
        auto app = makeApp(800, 700);
        // Drops the last word: "About Us texts" becomes "About Us". "privacy waiting text" becomes
        // "privacy waiting", which equals none of the names below and so ends at the privacy
        // screen.
        const QString screen = part.section(QLatin1Char(' '), 0, -2);
        shell::Screen *pushed =
            screen == QLatin1String("About Us")  ? static_cast<shell::Screen *>(push<AboutUsScreen>(*app))
            : screen == QLatin1String("FAQ")     ? static_cast<shell::Screen *>(push<FaqScreen>(*app))
            : screen == QLatin1String("Support") ? static_cast<shell::Screen *>(push<SupportScreen>(*app))
                                                 : static_cast<shell::Screen *>(push<PrivacyPolicyScreen>(*app));
        // Read straight after the push, without waiting for a page to load, which is what lets the
        // privacy screen's waiting text be caught.
        return textsOf(pushed);
    }
    return measureAudio(part);
}

void TestContrast::webViewWaitsInTheBaseColour_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestContrast::webViewWaitsInTheBaseColour()
{
    // Until its page paints, the web view shows the base colour, not a white slab; a page
    // that paints its own background still covers it.
    QFETCH(bool, dark);
    auto app = makeApp(800, 700);
    auto *policy = push<PrivacyPolicyScreen>(*app);
    // The theme is switched only once the screen is initialized, so the checks below prove that an
    // existing web view follows the change.
    QTRY_VERIFY(policy->isInitialized());
    kit::ThemeHost::instance().setDark(dark);
    auto *view = policy->findChild<QWebEngineView *>();
    QVERIFY(view);
    const QColor base = kit::theme().baseColor;
    QCOMPARE(view->page()->backgroundColor(), base);
    // Without auto-fill the palette's Window colour, checked next, wouldn't be painted behind the
    // view.
    QVERIFY(view->autoFillBackground());
    QCOMPARE(view->palette().color(QPalette::Window), base);
}

QTEST_MAIN(TestContrast)
#include "tst_contrast.moc"
