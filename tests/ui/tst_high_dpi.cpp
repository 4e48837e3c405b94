// Drawing at a device pixel ratio above 1: pictures are made in device pixels, never drawn at
// logical size and magnified. The ratio is 2 unless QT_SCALE_FACTOR is set (e.g. 1.5).
#include "app_fixture.h"
#include "pdf_fixture.h"

#include "kit/icons.h"
#include "kit/shadow_painter.h"
#include "kit/soft_icon_button.h"
#include "kit/soft_label_button.h"
#include "kit/soft_surface.h"
#include "kit/soft_theme.h"
#include "kit/theme_host.h"
#include "shell/viewer_frame.h"
#include "view/doc/doc_viewer/pdf_viewer.h"
#include "view/doc/preview/file_preview.h"
#include "view/doc/preview/page_shadow.h"
#include "view/doc/preview/pdf_view.h"
#include "view/home/document_card.h"
#include "view/home/home_screen.h"

#include <QApplication>
#include <QPainter>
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

// What casts the shadow that is measured.
enum class Caster { HomeCard, SoftSurface, RoundIconButton, HeaderChooseButton, HeaderPanel, PdfPage };

// A page sheet as the PDF view draws it: its drop shadow, then the white sheet.
class PageSheet : public QWidget
{
public:
    explicit PageSheet(QRect sheet) : m_sheet(sheet) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        PageShadow::paint(painter, m_sheet);
        painter.fillRect(m_sheet, Qt::white);
    }

private:
    QRect m_sheet;
};

// A shown host on the base colour with one caster; `face` is the caster's face in the host.
struct ShadowScene {
    std::unique_ptr<QWidget> host;
    QRect face;
};

ShadowScene sceneFor(Caster caster)
{
    const QRect face(40, 40, 120, 100);
    ShadowScene scene;
    switch (caster) {
    case Caster::PdfPage:
        scene.host = std::make_unique<PageSheet>(face);
        scene.face = face;
        break;
    case Caster::HeaderChooseButton:
    case Caster::HeaderPanel: {
        auto *frame = new shell::ViewerFrame(shell::frames::pdf());
        scene.host.reset(frame);
        scene.host->resize(480, 200);
        QWidget *measured =
            caster == Caster::HeaderPanel ? static_cast<QWidget *>(frame->header()) : frame->chooseButton();
        scene.host->show();
        QCoreApplication::processEvents();
        scene.face = QRect(measured->mapTo(frame, QPoint(0, 0)), measured->size());
        return scene;
    }
    default: {
        scene.host = std::make_unique<QWidget>();
        QWidget *child = nullptr;
        if (caster == Caster::HomeCard)
            child = new DocumentCard(QString(), QStringLiteral("filled/image"), QStringLiteral("Image"));
        else if (caster == Caster::SoftSurface)
            child = new kit::SoftSurface({.color = Qt::white});
        else
            child = new kit::SoftIconButton(QStringLiteral("filled/dehaze"), QStringLiteral("Menu"),
                                            {.depth = 4, .shape = kit::SurfaceShape::Circle});
        child->setParent(scene.host.get());
        child->setGeometry(caster == Caster::RoundIconButton ? QRect(face.topLeft(), QSize(48, 48)) : face);
        scene.face = child->geometry();
    }
    }
    scene.host->setAutoFillBackground(true);
    QPalette palette = scene.host->palette();
    palette.setColor(QPalette::Window, kit::theme().baseColor);
    scene.host->setPalette(palette);
    scene.host->resize(200, 180);
    scene.host->show();
    QCoreApplication::processEvents();
    return scene;
}

QImage renderAt(QWidget &host, qreal ratio)
{
    QImage image((QSizeF(host.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(kit::theme().baseColor);
    host.render(&image);
    return image;
}

// Grey levels against the base colour at each logical distance outside the face: below it
// (where the dark shadow falls) and above it (where the light one does), at its centre. Each
// logical pixel is the mean of the device pixels whose centres it covers. The first pixel out
// is left aside: at a fractional ratio it shares device pixels with the face's edge.
QList<int> shadowProfile(const QImage &image, QRect face, int reach)
{
    const qreal ratio = image.devicePixelRatio();
    const int base = qGray(kit::theme().baseColor.rgb());
    auto level = [&](int x, int y) {
        int sum = 0, count = 0;
        for (int dy = int(std::ceil(y * ratio - 0.5)); dy + 0.5 < (y + 1) * ratio; ++dy)
            for (int dx = int(std::ceil(x * ratio - 0.5)); dx + 0.5 < (x + 1) * ratio; ++dx)
                if (image.valid(dx, dy)) { // beyond the host: no shadow
                    sum += qGray(image.pixel(dx, dy)) - base;
                    ++count;
                }
        return count ? qRound(double(sum) / count) : 0;
    };
    const int x = face.left() + face.width() / 2;
    QList<int> profile;
    for (int d = 2; d <= reach; ++d)
        profile << level(x, face.bottom() + d) << level(x, face.top() - d);
    return profile;
}

} // namespace

Q_DECLARE_METATYPE(Caster)

class TestHighDpi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void pdfPageIsRenderedInDevicePixels();
    void homeIconEdgeIsAsSharpAsAtRatioOne();
    void iconsAndShadowsAreCachedPerRatio();
    void shadowsLookTheSameAtEveryRatio_data();
    void shadowsLookTheSameAtEveryRatio();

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

void TestHighDpi::shadowsLookTheSameAtEveryRatio_data()
{
    QTest::addColumn<Caster>("caster");
    QTest::addColumn<int>("darkest"); // at ratio 1, the least the shadow must show
    QTest::addColumn<qreal>("ratio");
    const struct {
        const char *name;
        Caster caster;
        int darkest;
    } casters[] = {
        {"home card", Caster::HomeCard, 40},
        {"soft surface", Caster::SoftSurface, 40},
        {"round icon button", Caster::RoundIconButton, 25},
        {"choose button in the viewer header", Caster::HeaderChooseButton, 25},
        {"viewer header panel (casts none)", Caster::HeaderPanel, 0},
        {"pdf page", Caster::PdfPage, 60},
    };
    for (const auto &c : casters)
        for (qreal ratio : {1.0, 1.25, 1.5, 2.0, 3.0})
            QTest::addRow("%s at %g", c.name, ratio) << c.caster << c.darkest << ratio;
}

void TestHighDpi::shadowsLookTheSameAtEveryRatio()
{
    QFETCH(Caster, caster);
    QFETCH(int, darkest);
    QFETCH(qreal, ratio);
    constexpr int kReach = 16;
    // Ratio 1 rasterises a small blur a little coarser than any finer ratio does.
    constexpr int kTolerance = 8;
    const ShadowScene scene = sceneFor(caster);
    const QList<int> atOne = shadowProfile(renderAt(*scene.host, 1.0), scene.face, kReach);
    const QList<int> atRatio = shadowProfile(renderAt(*scene.host, ratio), scene.face, kReach);
    const int deepest = -*std::min_element(atOne.begin(), atOne.end());
    QVERIFY2(deepest >= darkest, qPrintable(QStringLiteral("at ratio 1 the darkest shadow is %1 levels").arg(deepest)));
    for (qsizetype i = 0; i < atOne.size(); ++i)
        QVERIFY2(std::abs(atRatio[i] - atOne[i]) <= kTolerance,
                 qPrintable(QStringLiteral("%1 px %2 the face: %3 levels at ratio %4, %5 at ratio 1")
                                .arg(i / 2 + 2)
                                .arg(i % 2 ? "above" : "below")
                                .arg(atRatio[i])
                                .arg(ratio)
                                .arg(atOne[i])));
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
