// Drawing at a device pixel ratio above 1: pictures are made in device pixels, never drawn at
// logical size and magnified. The ratio is 2 unless QT_SCALE_FACTOR is set (e.g. 1.5).
#include "app_fixture.h"
#include "pdf_fixture.h"

#include "kit/icons.h"
#include "kit/shadow_painter.h"
#include "kit/soft_icon_button.h"
#include "kit/soft_theme.h"
#include "view/doc/doc_viewer/pdf_viewer.h"
#include "view/doc/preview/file_preview.h"
#include "view/doc/preview/pdf_view.h"
#include "view/home/home_screen.h"

#include <QApplication>
#include <QTemporaryDir>

namespace {

// Device pixels that are partly covered (between 10 % and 90 %) along `coverage`.
int partlyCovered(const QList<double> &coverage)
{
    int count = 0;
    for (double c : coverage)
        count += c > 0.1 && c < 0.9 ? 1 : 0;
    return count;
}

} // namespace

class TestHighDpi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void pdfPageIsRenderedInDevicePixels();
    void homeIconEdgeIsAsSharpAsAtRatioOne();
    void iconsAndShadowsAreCachedPerRatio();

private:
    QTemporaryDir m_dir;
    FakeFileDialog m_dialog;
};

void TestHighDpi::pdfPageIsRenderedInDevicePixels()
{
    auto app = makeApp();
    const qreal dpr = app->devicePixelRatioF();
    QVERIFY2(dpr > 1, "the test runs above ratio 1");
    const QString path = m_dir.filePath(QStringLiteral("one.pdf"));
    QVERIFY(pdf_fixture::writePages(path, 1));
    app->stack()->pushScreen<PdfViewerScreen>([] { return new PdfViewerScreen; });
    auto *screen = qobject_cast<PdfViewerScreen *>(app->stack()->top());
    QVERIFY(screen);
    m_dialog.queue(FakeFileDialog::chosen(path));
    screen->chooseFile();
    PdfView *view = screen->preview() ? screen->preview()->pdfView() : nullptr;
    QVERIFY(view);
    QVERIFY(QTest::qWaitFor([&] { return view->state() == PdfView::State::Shown && view->isSharp(); }, 10000));

    const PdfPageCache::Entry *entry = view->cache().find(0);
    QVERIFY(entry);
    const core::pdf::RectF page = view->pageLayout().pageRect(0);
    const QSizeF onScreen(page.width * view->viewport().zoom, page.height * view->viewport().zoom);
    QVERIFY2(std::abs(entry->image.width() - onScreen.width() * dpr) <= 2,
             qPrintable(QStringLiteral("%1 px for %2 logical").arg(entry->image.width()).arg(onScreen.width())));
    QVERIFY(std::abs(entry->image.height() - onScreen.height() * dpr) <= 2);
    QVERIFY(std::abs(entry->scale - view->viewport().zoom * dpr) < 1e-6);
}

void TestHighDpi::homeIconEdgeIsAsSharpAsAtRatioOne()
{
    auto app = makeApp();
    auto *home = qobject_cast<HomeScreen *>(app->stack()->screenAt(0));
    QVERIFY(home);
    kit::SoftIconButton *menu = home->menuButton();
    QTRY_VERIFY(menu->isVisible());
    const qreal dpr = menu->devicePixelRatioF();
    QVERIFY(dpr > 1);

    // Down the middle of the three bars of the menu icon, in device pixels.
    const QImage shot = menu->grab().toImage();
    QCOMPARE(shot.width(), qRound(menu->width() * dpr));
    const int x = shot.width() / 2;
    const int top = qRound((menu->height() / 2.0 - 12) * dpr);
    const int bottom = qRound((menu->height() / 2.0 + 12) * dpr);
    const double face = qGray(shot.pixel(x, top));
    double ink = face;
    for (int y = top; y < bottom; ++y)
        ink = std::min<double>(ink, qGray(shot.pixel(x, y)));
    QVERIFY2(face - ink > 40, "the icon shows against the face");
    QList<double> atRatio;
    for (int y = top; y < bottom; ++y)
        atRatio << (face - qGray(shot.pixel(x, y))) / (face - ink);

    // The same icon made for ratio 1, by its coverage.
    const QImage reference = kit::Icons::pixmap(QStringLiteral("filled/dehaze"), 24, Qt::black, 1.0).toImage();
    QList<double> atOne;
    for (int y = 0; y < reference.height(); ++y)
        atOne << qAlpha(reference.pixel(reference.width() / 2, y)) / 255.0;

    // Three bars, six edges, in both; a magnified picture would smear each edge over more pixels.
    auto bars = [](const QList<double> &coverage) {
        int count = 0;
        for (int i = 1; i < coverage.size(); ++i)
            count += coverage[i - 1] < 0.5 && coverage[i] >= 0.5 ? 1 : 0;
        return count;
    };
    QCOMPARE(bars(atOne), 3);
    QCOMPARE(bars(atRatio), 3);
    QVERIFY2(partlyCovered(atRatio) <= partlyCovered(atOne),
             qPrintable(QStringLiteral("%1 soft pixels at ratio %2, %3 at ratio 1")
                            .arg(partlyCovered(atRatio))
                            .arg(dpr)
                            .arg(partlyCovered(atOne))));
}

void TestHighDpi::iconsAndShadowsAreCachedPerRatio()
{
    // 24 at ratio 2 and 48 at ratio 1 have the same pixels; each keeps its own size.
    const QPixmap small = kit::Icons::pixmap(QStringLiteral("filled/dehaze"), 24, Qt::black, 2.0);
    const QPixmap large = kit::Icons::pixmap(QStringLiteral("filled/dehaze"), 48, Qt::black, 1.0);
    QCOMPARE(small.deviceIndependentSize(), QSizeF(24, 24));
    QCOMPARE(large.deviceIndependentSize(), QSizeF(48, 48));

    const QPixmap one = kit::ShadowPainter::ninePatch(12, 8, Qt::black, 1.0);
    const QPixmap two = kit::ShadowPainter::ninePatch(12, 8, Qt::black, 2.0);
    QCOMPARE(two.devicePixelRatio(), 2.0);
    QCOMPARE(two.width(), 2 * one.width());
    QCOMPARE(two.deviceIndependentSize(), one.deviceIndependentSize());
}

int main(int argc, char **argv)
{
    // Before the application exists, so that every window has the ratio from the start.
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestHighDpi test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_high_dpi.moc"
