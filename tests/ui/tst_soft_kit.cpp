// The soft-shadow kit: theme variants, pressed buttons, cached shadows.
#include "app_fixture.h"

#include "kit/shadow_painter.h"
#include "kit/soft_icon_button.h"
#include "kit/soft_surface.h"
#include "kit/theme_host.h"

#include <QPainter>
#include <QPixmapCache>

class TestSoftKit : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { kit::ThemeHost::instance().setDark(false); }
    void themeValuesResolveEmptyFields();
    void darkModeRecoloursSurfacesWithoutTheirOwnColour();
    void pressedButtonSinksActsOnReleaseAndRises();
    void cancelledPressDoesNotAct();
    void buttonWithoutActionNeverSinks();
    void shadowsAreBlurredOnceAndReused();
};

void TestSoftKit::themeValuesResolveEmptyFields()
{
    const kit::ResolvedStyle light = kit::resolve({}, kit::SoftTheme::light());
    QCOMPARE(light.color, QColor::fromRgba(0xFFEEEEEE));
    QCOMPARE(light.depth, 6.0);
    QCOMPARE(light.intensity, 0.7);
    QCOMPARE(light.cornerRadius, 8.0);
    const kit::ResolvedStyle dark = kit::resolve({}, kit::SoftTheme::dark());
    QCOMPARE(dark.color, QColor::fromRgba(0xFF2D2F2F));
    QCOMPARE(dark.depth, 4.0);
    const kit::ResolvedStyle own = kit::resolve({.color = Qt::white, .depth = 40, .intensity = 2}, kit::SoftTheme::dark());
    QCOMPARE(own.color, QColor(Qt::white));
    QCOMPARE(own.depth, 20.0); // clamped
    QCOMPARE(own.intensity, 1.0);
    QCOMPARE(kit::SoftTheme::dark().defaultTextColor, QColor::fromRgba(0xB3FFFFFF));
}

void TestSoftKit::darkModeRecoloursSurfacesWithoutTheirOwnColour()
{
    auto app = makeApp();
    shell::Screen *home = app->stack()->top();
    QCOMPARE(home->palette().color(QPalette::Window), QColor::fromRgba(0xFFEEEEEE));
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
    QVERIFY(button.isSunk());
    QCOMPARE(clicks, 0); // acts on release, not on press
    QTRY_COMPARE_WITH_TIMEOUT(button.depthFactor(), 0.0, 500);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(button.pressScale() - 0.98) < 1e-9, 500);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(24, 24));
    QCOMPARE(clicks, 1);
    QTRY_COMPARE_WITH_TIMEOUT(button.depthFactor(), 1.0, 500);
    QTRY_COMPARE_WITH_TIMEOUT(button.pressScale(), 1.0, 500);
    // A quick tap still stays down for 100 ms.
    QElapsedTimer clock;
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
    QTest::mouseMove(&button, QPoint(200, 200));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(200, 200));
    QCOMPARE(clicks, 0);
    QTRY_COMPARE_WITH_TIMEOUT(button.depthFactor(), 1.0, 500);
}

void TestSoftKit::buttonWithoutActionNeverSinks()
{
    QWidget parent;
    kit::SoftIconButton button(QStringLiteral("filled/dehaze"), QStringLiteral("Menu"), {}, &parent);
    button.setHasAction(false);
    button.resize(48, 48);
    parent.show();
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(24, 24));
    QVERIFY(!button.isSunk());
    QCOMPARE(button.depthFactor(), 1.0);
}

void TestSoftKit::shadowsAreBlurredOnceAndReused()
{
    QPixmapCache::clear();
    QImage canvas(400, 400, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    const kit::ResolvedStyle style = kit::resolve({.color = Qt::white, .depth = 6}, kit::SoftTheme::light());
    kit::ShadowPainter::paintShadows(painter, QRectF(50, 50, 200, 150), style, kit::SoftTheme::light());
    const QImage first = canvas.copy();
    QVERIFY(first.pixelColor(46, 46).alpha() > 0 || first.pixelColor(254, 204).alpha() > 0); // shadows around the face
    // Another size of the same surface reuses the cached nine-patch pictures.
    for (int i = 0; i < 200; ++i)
        kit::ShadowPainter::paintShadows(painter, QRectF(50, 50, 100 + i, 150), style, kit::SoftTheme::light());
    QPixmap cached;
    QVERIFY(QPixmapCache::find(QStringLiteral("soft-shadow:%1:%2:%3").arg(8).arg(12).arg(QColor(Qt::white).rgba()), &cached));
    // A flat or zero-intensity surface casts nothing.
    QImage blank(100, 100, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    QPainter blankPainter(&blank);
    kit::ShadowPainter::paintShadows(blankPainter, QRectF(20, 20, 60, 60),
                                     kit::resolve({.depth = 4, .intensity = 0}, kit::SoftTheme::light()),
                                     kit::SoftTheme::light());
    blankPainter.end();
    QCOMPARE(blank.pixelColor(10, 10).alpha(), 0);
}

QTEST_MAIN(TestSoftKit)
#include "tst_soft_kit.moc"
