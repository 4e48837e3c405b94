// The soft-shadow kit: theme variants, pressed buttons, cached shadows, where shadows are
// painted, the focus ring, the scroll bar and the one-line command field.
#include "app_fixture.h"

#include "kit/command_field.h"
#include "kit/shadow_host.h"
#include "kit/shadow_painter.h"
#include "kit/side_drawer.h"
#include "kit/soft_icon_button.h"
#include "kit/soft_scroll_area.h"
#include "kit/soft_scroll_style.h"
#include "kit/soft_surface.h"
#include "kit/theme_host.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPixmapCache>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QStyleOptionSlider>

namespace {

// A top-level window on the theme's base colour, the way screens are.
class TestWindow : public QWidget
{
public:
    // Fills the window with the plain base colour, so that a pixel of any other colour must come
    // from a widget or its shadow. The theme is read here once: a test for the dark variant has to
    // switch before it makes the window.
    TestWindow()
    {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, kit::theme().baseColor);
        setPalette(pal);
        resize(400, 300);
    }
    // What the window shows now: its backing store, stale pixels and all (a grab() would repaint).
    [[nodiscard]] QImage shown() const
    {
        // Both pictures are converted to one format, so that shown() and repainted() can be
        // compared as whole images.
        return screen()->grabWindow(winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    // What a full repaint would show.
    [[nodiscard]] QImage repainted() { return grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// Pixels of `area` (outside `except`) that differ from `colour`.
int pixelsOffColour(const QImage &image, const QRect &area, const QRect &except, QRgb colour)
{
    // The mask drops the alpha byte, so only red, green and blue count. An empty exception leaves
    // out nothing, and an empty area gives 0.
    int off = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (!except.contains(x, y) && (image.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF))
                ++off;
    return off;
}

// The reach is rounded up, so that a shadow ending within a pixel is still inside the area.
QRect shadowArea(const QRect &face, double depth)
{
    const int reach = int(std::ceil(kit::ShadowPainter::reach(depth)));
    return face.adjusted(-reach, -reach, reach, reach);
}

} // namespace

// Tests the kit from the outside in three ways: by the values that styles and buttons report, by
// the signals they send, and by the pixels that end up in a window. The theme is one object shared
// by the whole process, and widgets take their colours from it. Button changes are animated, so
// their end values are polled with a time limit, while whatever must happen at once is compared
// directly.
class TestSoftKit : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test and each data row, even a failed one, so a test that turns the dark
    // theme on cannot colour the next.
    void cleanup() { kit::ThemeHost::instance().setDark(false); }
    void themeValuesResolveEmptyFields();
    void darkModeRecoloursSurfacesWithoutTheirOwnColour();
    void pressedButtonSinksActsOnReleaseAndRises();
    void cancelledPressDoesNotAct();
    void buttonWithoutActionNeverSinks();
    void pointerLiftsAButton();
    void drawerCastsAShadowBesideIt();
    void shadowsAreBlurredOnceAndReused();
    void shadowIsNotCutByItsContainer();
    void shadowFollowsEveryMoveAndResize_data();
    void shadowFollowsEveryMoveAndResize();
    void scrolledShadowsStayInTheViewport();
    void focusRingOnlyForKeyboardFocus();
    void scrollBarIsThinThemedAndHasNoArrows_data();
    void scrollBarIsThinThemedAndHasNoArrows();
    void textsOnTheBaseColourTakeTheDarkInk();
    void commandFieldKeepsItsKeysFromShortcuts_data();
    void commandFieldKeepsItsKeysFromShortcuts();
};

void TestSoftKit::themeValuesResolveEmptyFields()
{
    // An empty style takes all its values from the theme, so these are the light variant's
    // defaults.
    const kit::ResolvedStyle light = kit::resolve({}, kit::SoftTheme::light());
    QCOMPARE(light.color, QColor::fromRgba(0xFFEEEEEE));
    QCOMPARE(light.depth, 6.0);
    QCOMPARE(light.intensity, 0.7);
    QCOMPARE(light.cornerRadius, 8.0);
    const kit::ResolvedStyle dark = kit::resolve({}, kit::SoftTheme::dark());
    QCOMPARE(dark.color, QColor::fromRgba(0xFF2D2F2F));
    QCOMPARE(dark.depth, 4.0);
    // A style's own values win over the theme but are brought into range: depth 40 becomes 20 and
    // intensity 2 becomes 1.
    const kit::ResolvedStyle own = kit::resolve({.color = Qt::white, .depth = 40, .intensity = 2}, kit::SoftTheme::dark());
    QCOMPARE(own.color, QColor(Qt::white));
    QCOMPARE(own.depth, 20.0); // clamped
    QCOMPARE(own.intensity, 1.0);
    // An alpha of 0xB3 is 179 of 255, which is white at about 70 %.
    QCOMPARE(kit::SoftTheme::dark().defaultTextColor, QColor::fromRgba(0xB3FFFFFF));
}

void TestSoftKit::darkModeRecoloursSurfacesWithoutTheirOwnColour()
{
    auto app = makeApp();
    shell::Screen *home = app->stack()->top();
    QCOMPARE(home->palette().color(QPalette::Window), QColor::fromRgba(0xFFEEEEEE));
    // Both surfaces are made before the switch, so the test shows that existing widgets follow the
    // theme. The one with its own colour must not.
    kit::SoftSurface plain({}, home);
    kit::SoftSurface white({.color = Qt::white}, home);
    kit::ThemeHost::instance().setDark(true);
    QCOMPARE(home->palette().color(QPalette::Window), QColor::fromRgba(0xFF2D2F2F));
    QCOMPARE(plain.resolvedSoftStyle().color, QColor::fromRgba(0xFF2D2F2F));
    QCOMPARE(white.resolvedSoftStyle().color, QColor(Qt::white));
    // The toolkit's own parts stay light.
    QCOMPARE(app->palette().color(QPalette::Window), QColor::fromRgba(0xFFEEEEEE));
}

void TestSoftKit::pressedButtonSinksActsOnReleaseAndRises()
{
    QWidget parent;
    kit::SoftIconButton button(QStringLiteral("filled/dehaze"), QStringLiteral("Menu"), {.depth = 4}, &parent);
    button.resize(48, 48);
    parent.show();
    int clicks = 0;
    connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(24, 24));
    // The button counts as sunk from the moment of the press, while its shadow and size follow by
    // animation.
    QVERIFY(button.isSunk());
    QCOMPARE(clicks, 0); // acts on release, not on press
    // A factor of 0 means no shadow depth at all, so the button lies flat.
    QTRY_COMPARE_WITH_TIMEOUT(button.depthFactor(), 0.0, 500);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(button.pressScale() - 0.98) < 1e-9, 500);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(24, 24));
    QCOMPARE(clicks, 1);
    QTRY_COMPARE_WITH_TIMEOUT(button.depthFactor(), 1.25, 500); // risen, and lifted while the pointer stays
    QTRY_COMPARE_WITH_TIMEOUT(button.pressScale(), 1.0, 500);
    // A quick tap still stays down for 100 ms.
    QElapsedTimer clock;
    // Started before the click, so the measured time cannot come out shorter than the real one.
    // The limit is 95 and not 100, since a coarse Qt timer may fire up to 5 % early.
    clock.start();
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(24, 24));
    QTRY_VERIFY_WITH_TIMEOUT(!button.isSunk(), 500);
    QVERIFY(clock.elapsed() >= 95);
}

void TestSoftKit::cancelledPressDoesNotAct()
{
    QWidget parent;
    kit::SoftIconButton button(QStringLiteral("filled/dehaze"), QStringLiteral("Menu"), {}, &parent);
    button.resize(48, 48);
    parent.show();
    int clicks = 0;
    connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(24, 24));
    // The button ends at 48, so 200 is well outside it, and letting go there gives the press up.
    QTest::mouseMove(&button, QPoint(200, 200));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(200, 200));
    QCOMPARE(clicks, 0);
    // The pointer is no longer over the button, so the factor returns to 1.0 and not to the lifted
    // 1.25.
    QTRY_COMPARE_WITH_TIMEOUT(button.depthFactor(), 1.0, 500);
}

void TestSoftKit::buttonWithoutActionNeverSinks()
{
    QWidget parent;
    kit::SoftIconButton button(QStringLiteral("filled/dehaze"), QStringLiteral("Menu"), {}, &parent);
    // Without an action a press must change nothing. The state is compared right after it, since a
    // working button is sunk at that point.
    button.setHasAction(false);
    button.resize(48, 48);
    parent.show();
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(24, 24));
    QVERIFY(!button.isSunk());
    QCOMPARE(button.depthFactor(), 1.0);
}

void TestSoftKit::pointerLiftsAButton()
{
    QWidget parent;
    kit::SoftIconButton button(QStringLiteral("filled/dehaze"), QStringLiteral("Menu"), {.depth = 4}, &parent);
    button.resize(48, 48);
    parent.show();
    // The events are made by hand, so the result does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(24, 24), QPointF(24, 24), QPointF(24, 24));
    QCoreApplication::sendEvent(&button, &enter);
    QTRY_COMPARE_WITH_TIMEOUT(button.depthFactor(), 1.25, 500); // depth 4 shows as 5
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    QTRY_COMPARE_WITH_TIMEOUT(button.depthFactor(), 1.0, 500);
    // A button that does nothing stays still.
    button.setHasAction(false);
    QCoreApplication::sendEvent(&button, &enter);
    // A plain wait, because the factor is already 1.0: polling would succeed at once, before a
    // wrong animation had time to start.
    QTest::qWait(200);
    QCOMPARE(button.depthFactor(), 1.0);
}

void TestSoftKit::drawerCastsAShadowBesideIt()
{
    QWidget screen;
    screen.resize(800, 500);
    screen.setAutoFillBackground(true);
    kit::SideDrawer drawer(&screen);
    // Without animation the panel is in its final place as soon as it opens, so its edge can be
    // read for the probes.
    drawer.setAnimated(false);
    screen.show();
    drawer.open();
    QCoreApplication::processEvents();
    const QImage shot = screen.grab().toImage();
    const int edge = drawer.panel()->geometry().right();
    const int y = 250;
    // The shadow fades with distance, so two pixels from the panel must be clearly darker, by more
    // than 8 grey levels, than sixty pixels away.
    QVERIFY(qGray(shot.pixel(edge + 2, y)) + 8 < qGray(shot.pixel(edge + 60, y))); // darker beside the panel
    QCOMPARE(shot.pixel(edge + 60, y), shot.pixel(edge + 200, y));            // the scrim alone farther on
}

void TestSoftKit::shadowsAreBlurredOnceAndReused()
{
    // Emptied first, so that a picture found in the cache later must have been put there by this
    // test.
    QPixmapCache::clear();
    QImage canvas(400, 400, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    const kit::ResolvedStyle style = kit::resolve({.color = Qt::white, .depth = 6}, kit::SoftTheme::light());
    kit::ShadowPainter::paintShadows(painter, QRectF(50, 50, 200, 150), style, kit::SoftTheme::light());
    const QImage first = canvas.copy();
    // The points lie 4 pixels outside the face's top left and bottom right corners; a shadow at
    // either is enough.
    QVERIFY(first.pixelColor(46, 46).alpha() > 0 || first.pixelColor(254, 204).alpha() > 0); // shadows around the face
    // Another size of the same surface reuses the cached nine-patch pictures.
    for (int i = 0; i < 200; ++i)
        kit::ShadowPainter::paintShadows(painter, QRectF(50, 50, 100 + i, 150), style, kit::SoftTheme::light());
    QPixmap cached;
    // The key has to match the painter's own key text exactly. If that format changes, the lookup
    // fails even though the shadows are still cached.
    QVERIFY(QPixmapCache::find(QStringLiteral("soft-shadow:%1:%2:%3:%4").arg(8).arg(12).arg(QColor(Qt::white).rgba()).arg(1), &cached));
    // A flat or zero-intensity surface casts nothing.
    QImage blank(100, 100, QImage::Format_ARGB32_Premultiplied);
    // The canvas starts transparent and the face starts at 20, so any alpha at (10, 10) could come
    // only from a shadow.
    blank.fill(Qt::transparent);
    QPainter blankPainter(&blank);
    kit::ShadowPainter::paintShadows(blankPainter, QRectF(20, 20, 60, 60),
                                     kit::resolve({.depth = 4, .intensity = 0}, kit::SoftTheme::light()),
                                     kit::SoftTheme::light());
    blankPainter.end();
    QCOMPARE(blank.pixelColor(10, 10).alpha(), 0);
}

void TestSoftKit::shadowIsNotCutByItsContainer()
{
    // A container exactly as large as the face plus an inset of 8, as the home grid is.
    TestWindow window;
    auto *container = new QWidget(&window);
    container->setGeometry(60, 60, 136, 76);
    auto *surface = new kit::SoftSurface({.color = Qt::white, .depth = 6, .intensity = 1}, container);
    surface->setGeometry(8, 8, 120, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The container covers x 60 to 195 and y 60 to 135. The three probes lie outside it, at y =
    // 140, y = 57 and x = 198, so a shadow clipped to the container would leave them in the base
    // colour.
    const QRgb base = kit::theme().baseColor.rgb();
    // The dark shadow falls below and right of the container, the light one above and left.
    QTRY_VERIFY(qGray(window.shown().pixel(150, 140)) < qGray(base) - 4);
    QTRY_VERIFY(qGray(window.shown().pixel(100, 57)) > qGray(base));
    QTRY_VERIFY(qGray(window.shown().pixel(198, 120)) < qGray(base) - 4);
}

void TestSoftKit::shadowFollowsEveryMoveAndResize_data()
{
    QTest::addColumn<int>("change");
    QTest::newRow("surface moves in its container") << 0;
    QTest::newRow("surface grows") << 1;
    QTest::newRow("surface shrinks and moves left") << 2;
    QTest::newRow("its container moves") << 3;
    QTest::newRow("surface is hidden") << 4;
    QTest::newRow("surface is deleted") << 5;
}

void TestSoftKit::shadowFollowsEveryMoveAndResize()
{
    QFETCH(int, change);
    TestWindow window;
    // A roomy container, or for a moving container one that wraps the face with an inset of 8
    // (a transparent container that moves is repainted by Qt only within its own bounds).
    auto *container = new QWidget(&window);
    container->setGeometry(change == 3 ? QRect(132, 92, 116, 76) : QRect(40, 40, 320, 220));
    auto *surface = new kit::SoftIconButton(QStringLiteral("filled/dehaze"), QStringLiteral("Menu"),
                                            {.color = Qt::white, .depth = 6, .intensity = 1}, container);
    surface->setGeometry(change == 3 ? QRect(8, 8, 100, 60) : QRect(100, 60, 100, 60));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRgb base = kit::theme().baseColor.rgb();
    // Both layouts put the face at the same place in the window: 40 + 100 or 132 + 8 gives 140
    // across, and 40 + 60 or 92 + 8 gives 100 down.
    const QRect oldFace(140, 100, 100, 60);
    const QRect oldArea = shadowArea(oldFace, 6);
    // The old shadow must have been on screen first, or finding it gone later would prove nothing.
    QTRY_VERIFY(pixelsOffColour(window.shown(), oldArea, oldFace, base) > 0);

    switch (change) {
    case 0: surface->move(150, 120); break;
    case 1: surface->resize(140, 90); break;
    case 2: surface->setGeometry(70, 70, 60, 40); break;
    // The surface keeps its place in the container but moves by (-30, 30) in the window, so its
    // shadow has to follow a change of its parent.
    case 3: container->move(102, 122); break;
    case 4: surface->hide(); break;
    // Cleared, because the code below tests the pointer before it asks for the new face.
    case 5: delete surface; surface = nullptr; break;
    }
    QRect newFace;
    // A hidden or deleted surface leaves the new face empty. Then no area is excepted below, and
    // the whole old area, face included, must be background again.
    if (surface && surface->isVisible())
        newFace = QRect(surface->mapTo(&window, QPoint(0, 0)), surface->size());
    const QRect newArea = newFace.isNull() ? QRect() : shadowArea(newFace, 6);

    // Where only the old shadow was, the background shows again...
    const QRect stale = oldArea;
    QTRY_COMPARE(pixelsOffColour(window.shown(), stale, newArea, base), 0);
    // ...and the new shadow is whole: the window shows what a full repaint would.
    QTRY_COMPARE(window.shown(), window.repainted());
    if (!newFace.isNull())
        QVERIFY(pixelsOffColour(window.shown(), newArea, newFace, base) > 0);
}

void TestSoftKit::scrolledShadowsStayInTheViewport()
{
    TestWindow window;
    auto *layout = new QVBoxLayout(&window);
    // Leaves a plain strip of 100 pixels above the scroll area, where a shadow that escaped would
    // be seen.
    layout->setContentsMargins(0, 100, 0, 0);
    auto *scroll = new kit::SoftScrollArea(&window);
    auto *content = new QWidget;
    content->setFixedHeight(900);
    auto *card = new kit::SoftSurface({.color = Qt::white, .depth = 6, .intensity = 1}, content);
    // The card starts at 20, so after scrolling by 60 it starts at -40 and its lower 40 pixels are
    // still in view.
    card->setGeometry(100, 20, 150, 80);
    scroll->setContent(content);
    layout->addWidget(scroll);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The shadow is painted by the viewport and not by the window, which is what keeps it inside
    // the scroll area.
    QCOMPARE(kit::shadowHostOf(card), scroll->viewport());
    scroll->verticalScrollBar()->setValue(60); // the card's top edge is now under the viewport's
    const QRgb base = kit::theme().baseColor.rgb();
    QTRY_COMPARE(window.shown(), window.repainted());
    // Nothing is excepted here, so a single pixel off the base colour in the strip fails the test.
    QCOMPARE(pixelsOffColour(window.shown(), QRect(0, 0, 400, 100), {}, base), 0);
}

void TestSoftKit::focusRingOnlyForKeyboardFocus()
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *first = new kit::SoftIconButton(QStringLiteral("filled/dehaze"), QStringLiteral("First"), {}, &window);
    auto *second = new kit::SoftIconButton(QStringLiteral("filled/dehaze"), QStringLiteral("Second"), {}, &window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    first->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(first->hasFocus());
    QVERIFY(!first->showsFocusRing());
    // Tab moves the focus by keyboard, unlike the mouse reason given above, so the ring has to
    // appear on the second button.
    QTest::keyClick(&window, Qt::Key_Tab);
    QTRY_VERIFY(second->hasFocus());
    QVERIFY(second->showsFocusRing());
    // Focus given back by the program (a drawer closing) after a click shows no ring.
    QTest::mouseClick(first, Qt::LeftButton);
    // This reason tells neither keyboard nor mouse, so the click just before has to be what keeps
    // the ring away.
    first->setFocus(Qt::OtherFocusReason);
    QVERIFY(first->hasFocus());
    QVERIFY(!first->showsFocusRing());
}

void TestSoftKit::scrollBarIsThinThemedAndHasNoArrows_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestSoftKit::scrollBarIsThinThemedAndHasNoArrows()
{
    QFETCH(bool, dark);
    kit::SoftScrollStyle::install();
    // The theme is switched before the window is made and before t is taken, so both belong to the
    // variant under test.
    kit::ThemeHost::instance().setDark(dark);
    const kit::SoftTheme &t = kit::theme();
    TestWindow window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new kit::SoftScrollArea(&window);
    auto *content = new QWidget;
    // Taller than the window's 300, so that the scroll bar is needed and appears.
    content->setFixedHeight(1200);
    scroll->setContent(content);
    layout->addWidget(scroll);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QScrollBar *bar = scroll->verticalScrollBar();
    QTRY_VERIFY(bar->isVisible());
    QCOMPARE(bar->width(), t.scrollBarExtent);
    // The bar takes its width from the viewport instead of lying over the content.
    QCOMPARE(scroll->viewport()->width(), window.width() - t.scrollBarExtent);

    // Filled by hand, because QScrollBar keeps its own way of filling the option protected. The
    // values copy the real bar at its top position, so the rectangles match what is painted.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.pageStep = bar->pageStep();
    option.sliderPosition = option.sliderValue = 0;
    option.subControls = QStyle::SC_All;
    for (QStyle::SubControl arrow : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine})
        QVERIFY(bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, bar).isEmpty());
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    // With no arrow button above it, the thumb starts at the very top.
    QCOMPARE(thumb.top(), 0);
    // A page of about 300 in content of 1200 makes the thumb about a quarter of the track.
    QVERIFY(thumb.height() < bar->height() / 2);
    // The very end of the track, where an arrow button would be, pages instead of stepping.
    QCOMPARE(bar->style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, QPoint(4, bar->height() - 2), bar),
             QStyle::SC_ScrollBarAddPage);

    // Painted: the thumb in the theme's thumb colour over the surface, the track left to the surface.
    const QImage shown = window.shown();
    const QPoint barOrigin = bar->mapTo(&window, QPoint(0, 0));
    const QColor thumbPixel = shown.pixelColor(barOrigin + thumb.center());
    const QColor over = t.scrollThumb;
    // Mixes the half-transparent thumb colour into the surface: ink 0 at alpha 0.5 over a surface
    // of 238 gives 119. A difference of 2 is allowed for rounding.
    const auto blend = [&](int surface, int ink) { return int(std::lround(ink * over.alphaF() + surface * (1 - over.alphaF()))); };
    QVERIFY(std::abs(thumbPixel.red() - blend(t.baseColor.red(), over.red())) <= 2);
    // Four pixels above the lower end there is no thumb, so the bare base colour must show there
    // exactly.
    QCOMPARE(shown.pixelColor(barOrigin + QPoint(bar->width() / 2, bar->height() - 4)).rgb(), t.baseColor.rgb());
}

void TestSoftKit::textsOnTheBaseColourTakeTheDarkInk()
{
    const kit::SoftTheme &light = kit::SoftTheme::light();
    const kit::SoftTheme &dark = kit::SoftTheme::dark();
    for (QRgb fixed : {kit::colors::kBlack, kit::colors::kBlack87, kit::colors::kBlack54, kit::colors::kBlack45}) {
        QCOMPARE(light.text(fixed), QColor::fromRgba(fixed)); // the light variant as it was
        // The mask keeps the alpha byte and the rest becomes white: 0x80000000 would turn into
        // 0x80FFFFFF.
        QCOMPARE(dark.text(fixed), QColor::fromRgba((fixed & 0xFF000000) | 0xFFFFFF)); // same emphasis, light ink
    }
    QCOMPARE(dark.text(kit::colors::kBlueGrey), QColor::fromRgba(kit::colors::kBlueGrey)); // chosen colours stay
}

void TestSoftKit::commandFieldKeepsItsKeysFromShortcuts_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("signal"); // empty: none, and the window's shortcut fires
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier, pad = Qt::KeypadModifier;
    QTest::newRow("Return") << int(Qt::Key_Return) << none << QStringLiteral("accepted");
    // Real keypad keys carry the keypad modifier, so the field has to accept Enter with it as well
    // as Return without.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << pad << QStringLiteral("accepted");
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << shift << QStringLiteral("steppedBack");
    QTest::newRow("Shift+keypad Enter") << int(Qt::Key_Enter) << (shift | pad) << QStringLiteral("steppedBack");
    QTest::newRow("Esc") << int(Qt::Key_Escape) << none << QStringLiteral("closeRequested");
    QTest::newRow("Shift+Esc") << int(Qt::Key_Escape) << shift << QStringLiteral("closeRequested");
    // The counter-example: a key the field has no use for must still reach the window's shortcut.
    QTest::newRow("F5 is not its own") << int(Qt::Key_F5) << none << QString();
}

void TestSoftKit::commandFieldKeepsItsKeysFromShortcuts()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, signal);
    QWidget window;
    auto *field = new kit::CommandField(&window);
    field->setText(QStringLiteral("12"));
    // The window's shortcut is set to the very key that is sent, so the two compete for it. The
    // keypad modifier is left out of the sequence.
    auto *shortcut = new QShortcut(QKeySequence(key | int(modifiers & ~Qt::KeypadModifier)), &window);
    QSignalSpy fired(shortcut, &QShortcut::activated);
    QSignalSpy accepted(field, &kit::CommandField::accepted);
    QSignalSpy steppedBack(field, &kit::CommandField::steppedBack);
    QSignalSpy closeRequested(field, &kit::CommandField::closeRequested);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(field->hasFocus());

    QTest::keyClick(field, Qt::Key(key), modifiers);
    // For each row exactly one of the four counts is 1: the expected signal of the field, or the
    // shortcut when none is expected. A key that did both would fail.
    QCOMPARE(fired.count(), signal.isEmpty() ? 1 : 0);
    QCOMPARE(accepted.count(), signal == QStringLiteral("accepted") ? 1 : 0);
    QCOMPARE(steppedBack.count(), signal == QStringLiteral("steppedBack") ? 1 : 0);
    QCOMPARE(closeRequested.count(), signal == QStringLiteral("closeRequested") ? 1 : 0);
    QCOMPARE(field->text(), QStringLiteral("12")); // the field leaves its text alone
    QVERIFY(field->hasFocus()); // closing is for its owner to do
}

QTEST_MAIN(TestSoftKit)
#include "tst_soft_kit.moc"
