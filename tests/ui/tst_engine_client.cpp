// The engine process and its watchdog, with the real pellory-engine in test mode: a hang, a
// crash, an exit and a memory bomb each end that engine, fail what was asked of it and leave a
// working new one; open documents carry on in the new engine; the PDF view shows its banner
// for a hung opening and a note on the sheet of a hung page.
#include "pdf_fixture.h"

#include "view/doc/preview/engine_client.h"
#include "view/doc/preview/pdf_engine.h"
#include "view/doc/preview/pdf_error_banner.h"
#include "view/doc/preview/pdf_view.h"
#include "view/doc/preview/picture_view.h"

#include <QImageWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using core::engine::TestAction;

namespace {

constexpr int kDeadlineMs = 1000;
constexpr int kSlackMs = 500;
constexpr int kWaitMs = 10000;

} // namespace

class TestEngineClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        EngineClient::setTestCommandsEnabled(true);
        EngineClient::setDeadlines(kDeadlineMs, kDeadlineMs, kDeadlineMs);
        QVERIFY(m_dir.isValid());
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        for (const char *name : {"a.png", "b.png", "c.png"})
            QVERIFY(QImageWriter(m_dir.filePath(QString::fromLatin1(name))).write(picture));
        QVERIFY(pdf_fixture::writePages(m_dir.filePath(QStringLiteral("three.pdf")), 3));
        QVERIFY(pdf_fixture::writePages(m_dir.filePath(QStringLiteral("other.pdf")), 2));
        m_client = EngineClient::instance();
        QVERIFY(m_client && m_client->isAvailable());
        m_client->warmUp();
        QTRY_VERIFY(m_client->helperProcessId() > 0);
    }

    void engineEndsAndANewOneWorks_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<quint64>("argument");
        QTest::addColumn<bool>("ends");
        QTest::newRow("hang") << int(TestAction::HangNow) << quint64(0) << true;
        QTest::newRow("crash") << int(TestAction::Crash) << quint64(0) << true;
        QTest::newRow("exit") << int(TestAction::Exit) << quint64(0) << true;
        QTest::newRow("4 GiB past the memory limit") << int(TestAction::Allocate) << (quint64(4) << 30) << true;
        QTest::newRow("64 MiB within it") << int(TestAction::Allocate) << (quint64(64) << 20) << false;
    }
    void engineEndsAndANewOneWorks()
    {
        QFETCH(int, action);
        QFETCH(quint64, argument);
        QFETCH(bool, ends);
        // A picture first, so the engine is known to be up and answering.
        PictureView first;
        first.setPath(m_dir.filePath(QStringLiteral("a.png")));
        QTRY_VERIFY_WITH_TIMEOUT(first.isDecoded(), kWaitMs);
        const qint64 before = m_client->helperProcessId();
        QSignalSpy lost(m_client, &EngineClient::helperLost);

        m_client->sendTestCommand(TestAction(action), argument);
        PictureView asked;
        asked.setPath(m_dir.filePath(QStringLiteral("b.png")));
        if (!ends) {
            QTRY_VERIFY_WITH_TIMEOUT(asked.isDecoded(), kWaitMs);
            QCOMPARE(lost.count(), 0);
            QCOMPARE(m_client->helperProcessId(), before);
            return;
        }
        // The hang is noticed at its deadline; an end as soon as it happens.
        QTRY_VERIFY_WITH_TIMEOUT(asked.hasFailed(), kDeadlineMs + kSlackMs);
        QCOMPARE(lost.count(), 1);
        QVERIFY(!asked.isDecoded());
        QTRY_VERIFY(m_client->helperProcessId() > 0);
        QVERIFY(m_client->helperProcessId() != before);

        PictureView after;
        after.setPath(m_dir.filePath(QStringLiteral("c.png")));
        QTRY_VERIFY_WITH_TIMEOUT(after.isDecoded(), kWaitMs);
        QCOMPARE(after.naturalSize(), QSize(64, 48));
        QCOMPARE(lost.count(), 1);
    }

    void openDocumentCarriesOnInANewEngine()
    {
        PdfEngine *engine = PdfEngine::start();
        QSignalSpy opened(engine, &PdfEngine::opened);
        QSignalSpy failed(engine, &PdfEngine::failed);
        QSignalSpy rendered(engine, &PdfEngine::rendered);
        QSignalSpy pageFailed(engine, &PdfEngine::pageFailed);
        engine->open(m_dir.filePath(QStringLiteral("three.pdf")), 1, {}, 1);
        QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, kWaitMs);
        QCOMPARE(opened.at(0).at(1).toInt(), 3);
        engine->setWanted(1, {{0, 0.5, true}}, 0);
        QTRY_COMPARE_WITH_TIMEOUT(rendered.count(), 1, kWaitMs);

        // The engine crashes while page 3 is wanted: a new engine opens the document again and
        // renders it, with no second `opened` and no failure.
        QSignalSpy lost(m_client, &EngineClient::helperLost);
        m_client->sendTestCommand(TestAction::Crash);
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, kWaitMs);
        engine->setWanted(1, {{2, 0.5, true}}, rendered.at(0).at(3).toULongLong());
        QTRY_COMPARE_WITH_TIMEOUT(rendered.count(), 2, kWaitMs);
        const auto job = rendered.at(1).at(1).value<PdfRenderJob>();
        QCOMPARE(job.page, 2);
        const auto image = rendered.at(1).at(2).value<QImage>();
        QCOMPARE(image.size(), QSize(298, 421));
        QCOMPARE(opened.count(), 1);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(pageFailed.count(), 0);
        engine->shutdown();
    }

    void passwordInEitherEngine_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("opens");
        for (const bool local : {false, true}) {
            const char *where = local ? "in process" : "engine process";
            QTest::addRow("%s, none", where) << local << QString() << false;
            QTest::addRow("%s, wrong", where) << local << QStringLiteral("guess") << false;
            QTest::addRow("%s, right", where) << local << QStringLiteral("secret") << true;
        }
    }
    void passwordInEitherEngine()
    {
        QFETCH(bool, local);
        QFETCH(QString, password);
        QFETCH(bool, opens);
        const QString path = m_dir.filePath(QStringLiteral("locked.pdf"));
        QVERIFY(pdf_fixture::writeBytes(path, pdf_fixture::passwordProtected("secret")));
        PdfEngine *engine = local ? new LocalPdfEngine : PdfEngine::start();
        QSignalSpy opened(engine, &PdfEngine::opened);
        QSignalSpy failed(engine, &PdfEngine::failed);
        QSignalSpy rendered(engine, &PdfEngine::rendered);
        engine->open(path, 1, {}, 1, password);
        QTRY_COMPARE_WITH_TIMEOUT(opened.count() + failed.count(), 1, kWaitMs);
        QCOMPARE(opened.count(), opens ? 1 : 0);
        if (!opens) {
            QVERIFY(failed.at(0).at(3).toBool()); // it asks for a password
        } else if (!local) {
            // A new engine opens it again with the same password, without a second `opened`.
            QSignalSpy lost(m_client, &EngineClient::helperLost);
            m_client->sendTestCommand(TestAction::Crash);
            QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, kWaitMs);
            engine->setWanted(1, {{0, 0.5, true}}, 0);
            QTRY_COMPARE_WITH_TIMEOUT(rendered.count(), 1, kWaitMs);
            QCOMPARE(failed.count(), 0);
            QCOMPARE(opened.count(), 1);
        }
        engine->shutdown();
    }

    void outlineInEitherEngine_data()
    {
        QTest::addColumn<bool>("local");
        QTest::newRow("engine process") << false;
        QTest::newRow("in process") << true;
    }
    void outlineInEitherEngine()
    {
        QFETCH(bool, local);
        const QString path = m_dir.filePath(QStringLiteral("outline.pdf"));
        QVERIFY(pdf_fixture::writeBytes(path, pdf_fixture::withOutline()));
        PdfEngine *engine = local ? new LocalPdfEngine : PdfEngine::start();
        QSignalSpy opened(engine, &PdfEngine::opened);
        QSignalSpy outline(engine, &PdfEngine::outlineRead);
        engine->open(path, 1, {}, 1);
        QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, kWaitMs);
        engine->readOutline(1);
        QTRY_COMPARE_WITH_TIMEOUT(outline.count(), 1, kWaitMs);
        const auto entries = outline.at(0).at(1).value<PdfOutline>();
        QCOMPARE(int(entries.size()), 4);
        QCOMPARE(entries[3].title, std::string("Appendix"));
        QCOMPARE(entries[3].page, 2);
        engine->shutdown();
    }

    void findAndSelectInEitherEngine_data()
    {
        QTest::addColumn<bool>("local");
        QTest::newRow("engine process") << false;
        QTest::newRow("in process") << true;
    }
    void findAndSelectInEitherEngine()
    {
        QFETCH(bool, local);
        const QString path = m_dir.filePath(QStringLiteral("three.pdf"));
        PdfEngine *engine = local ? new LocalPdfEngine : PdfEngine::start();
        QSignalSpy opened(engine, &PdfEngine::opened);
        QSignalSpy found(engine, &PdfEngine::textFound);
        engine->open(path, 1, {}, 1);
        QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, kWaitMs);
        // A second request replaces the first: only its answers come, the last one done.
        engine->find(1, 1, QStringLiteral("Page"), 0);
        engine->find(1, 2, QStringLiteral("page 2"), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!found.isEmpty() && found.last().at(3).toBool(), kWaitMs);
        QList<int> pages;
        for (const QList<QVariant> &answer : std::as_const(found)) {
            if (answer.at(1).toULongLong() == 1)
                continue; // the first request may have answered before the second arrived
            for (const core::pdf::TextMatch &m : answer.at(4).value<PdfTextMatches>())
                pages << m.page;
        }
        QCOMPARE(pages, QList<int>{1});
        QCOMPARE(found.last().at(1).toULongLong(), quint64(2));
        QCOMPARE(found.last().at(2).toInt(), 3);
        // The text of a page comes the same way.
        QSignalSpy selected(engine, &PdfEngine::textSelected);
        engine->selectText(1, 9, 1, {}, {}, true);
        QTRY_COMPARE_WITH_TIMEOUT(selected.count(), 1, kWaitMs);
        const auto selection = selected.at(0).at(2).value<PdfTextSelection>();
        QCOMPARE(selection.page, 1);
        QVERIFY(selection.text.contains(QStringLiteral("Page 2")));
        engine->shutdown();
    }

    void hungTextReadBlamesNoPage_data()
    {
        QTest::addColumn<int>("stuckOn");
        QTest::addColumn<QList<int>>("found");
        QTest::newRow("a page's text") << 2 << QList<int>{0, 1, 3, 4};
        QTest::newRow("the pages' frames") << int(core::engine::kReadingFrames) << QList<int>{0, 1, 2, 3, 4};
    }
    void hungTextReadBlamesNoPage()
    {
        // The engine stops while reading page 3's text ahead (or the frames that place text):
        // no page is refused, the new engine does not read it again, and a search finds the
        // word on the other pages.
        const QString path = m_dir.filePath(QStringLiteral("five.pdf"));
        QVERIFY(pdf_fixture::writePages(path, 5));
        PdfEngine *engine = PdfEngine::start();
        QSignalSpy opened(engine, &PdfEngine::opened);
        QSignalSpy rendered(engine, &PdfEngine::rendered);
        QSignalSpy pageFailed(engine, &PdfEngine::pageFailed);
        QSignalSpy answers(engine, &PdfEngine::textFound);
        QSignalSpy lost(m_client, &EngineClient::helperLost);
        QFETCH(int, stuckOn);
        QFETCH(QList<int>, found);
        m_client->sendTestCommand(TestAction::HangText, quint64(qint64(stuckOn)));
        engine->open(path, 1, {}, 1);
        QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, kWaitMs);
        engine->setWanted(1, {{0, 0.5, true}}, 0);
        QTRY_COMPARE_WITH_TIMEOUT(rendered.count(), 1, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, kDeadlineMs + kSlackMs + kWaitMs);

        engine->find(1, 7, QStringLiteral("page"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!answers.isEmpty() && answers.last().at(3).toBool(), kWaitMs);
        // Answers are merged as the view merges them: a page may come again in a later slice,
        // counted first and placed later, or placed in parts when a slice ends within it.
        std::vector<core::pdf::TextMatch> matches;
        int current = -1;
        for (const QList<QVariant> &answer : std::as_const(answers))
            core::pdf::mergePageMatches(matches, answer.at(4).value<PdfTextMatches>(), current);
        QList<int> pages;
        for (const core::pdf::TextMatch &m : matches)
            pages << m.page;
        QVERIFY2(pages == found, qPrintable(QDebug::toString(pages)));
        // Its rendering is not blamed, and no further engine is lost to it.
        engine->setWanted(1, {{2, 0.5, true}}, rendered.at(0).at(3).toULongLong());
        QTRY_COMPARE_WITH_TIMEOUT(rendered.count(), 2, kWaitMs);
        QCOMPARE(rendered.at(1).at(1).value<PdfRenderJob>().page, 2);
        QTest::qWait(kDeadlineMs + kSlackMs);
        QCOMPARE(pageFailed.count(), 0);
        QCOMPARE(lost.count(), 1);
        engine->shutdown();
    }

    void damagedFileDoesNotAskForAPassword()
    {
        const QString path = m_dir.filePath(QStringLiteral("damaged.pdf"));
        QVERIFY(pdf_fixture::writeBytes(path, "%PDF-1.4\n1 0 obj\n<< /Type"));
        PdfEngine *engine = PdfEngine::start();
        QSignalSpy failed(engine, &PdfEngine::failed);
        engine->open(path, 1, {}, 1);
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, kWaitMs);
        QVERIFY(!failed.at(0).at(3).toBool());
        engine->shutdown();
    }

    void hungOpeningShowsTheBanner()
    {
        PdfView view;
        view.resize(800, 600);
        view.show();
        m_client->sendTestCommand(TestAction::HangOpens);
        view.setPath(m_dir.filePath(QStringLiteral("three.pdf")));
        QTRY_COMPARE_WITH_TIMEOUT(view.state(), PdfView::State::Failed, kDeadlineMs + kSlackMs);
        QVERIFY(view.errorBanner());
        QCOMPARE(view.errorBanner()->message(), QStringLiteral("The document could not be read"));
        QVERIFY(view.errorBanner()->isVisible());

        // The next document opens in the new engine.
        view.setPath(m_dir.filePath(QStringLiteral("other.pdf")));
        QTRY_COMPARE_WITH_TIMEOUT(view.state(), PdfView::State::Shown, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(view.isSharp(), kWaitMs);
    }

    void hungPageSizesKeepTheDocumentShown_data()
    {
        QTest::addColumn<int>("pages");
        // Small documents read every size before the first display, large ones after it.
        QTest::newRow("sizes before the first display") << 4;
        QTest::newRow("sizes after the first display") << 250;
    }

    void hungPageSizesKeepTheDocumentShown()
    {
        // Stuck on the other pages' sizes: the document is shown, not refused, the new engine
        // does not read the sizes again, and every page still renders.
        QFETCH(int, pages);
        const QString path = m_dir.filePath(QStringLiteral("sizes-%1.pdf").arg(pages));
        QVERIFY(pdf_fixture::writePages(path, pages));
        PdfView view;
        view.resize(800, 600);
        view.show();
        QSignalSpy rendered(&view, &PdfView::pageRendered);
        QSignalSpy lost(m_client, &EngineClient::helperLost);
        m_client->sendTestCommand(TestAction::HangSizes);
        view.setPath(path);
        QTRY_VERIFY_WITH_TIMEOUT(view.isSharp(), kDeadlineMs + kSlackMs + kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, kDeadlineMs + kSlackMs);
        view.act(PdfKeyAction::LastPage);
        QTRY_VERIFY_WITH_TIMEOUT(rendered.contains(QVariantList{pages - 1}), kWaitMs);
        QCOMPARE(view.state(), PdfView::State::Shown);
        QVERIFY(!view.isPageFailed(0));
        QVERIFY(!view.isPageFailed(pages - 1));
        // No further engine was lost to the sizes.
        QTest::qWait(kDeadlineMs + kSlackMs);
        QCOMPARE(lost.count(), 1);
    }

    void pixelSlotsAreReusedOnlyOnceLetGo()
    {
        // Pages travel in reusable pixel slots: a page still shown keeps its slot, and the slots
        // of pages let go carry the next ones, so documents opened one after another make no
        // new slots.
        const QString wide = m_dir.filePath(QStringLiteral("wide.pdf"));
        QVERIFY(pdf_fixture::writePages(wide, 2, QPageSize(QSizeF(420, 300), QPageSize::Point)));
        PdfView kept;
        kept.resize(800, 600);
        kept.show();
        kept.setPath(m_dir.filePath(QStringLiteral("three.pdf")));
        QTRY_VERIFY_WITH_TIMEOUT(kept.isSharp(), kWaitMs);
        QVERIFY(kept.cache().find(0));
        const QImage before = kept.cache().find(0)->image.copy(); // its own pixels, not the slot's
        int slotsAfterFirst = 0;
        for (int i = 0; i < 6; ++i) {
            PdfView view;
            view.resize(800, 600);
            view.show();
            view.setPath(wide);
            QTRY_VERIFY_WITH_TIMEOUT(view.isSharp(), kWaitMs);
            QTest::qWait(100); // the pages after the first arrive too
            if (i == 0)
                slotsAfterFirst = m_client->mappedSlotCount();
        }
        QTest::qWait(100);
        QVERIFY(slotsAfterFirst > 0);
        QVERIFY2(m_client->mappedSlotCount() <= slotsAfterFirst + 1,
                 qPrintable(QStringLiteral("%1 slots after the first view, %2 after six")
                                .arg(slotsAfterFirst)
                                .arg(m_client->mappedSlotCount())));
        QVERIFY(kept.cache().find(0));
        QCOMPARE(kept.cache().find(0)->image, before);
    }

    void hungPageShowsItsNote()
    {
        PdfView view;
        view.resize(800, 600);
        view.show();
        QSignalSpy rendered(&view, &PdfView::pageRendered);
        m_client->sendTestCommand(TestAction::HangRenders);
        view.setPath(m_dir.filePath(QStringLiteral("three.pdf")));
        QTRY_COMPARE_WITH_TIMEOUT(view.state(), PdfView::State::Shown, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(view.isPageFailed(0), kDeadlineMs + kSlackMs);
        QCOMPARE(view.state(), PdfView::State::Shown);
        QVERIFY(!view.cache().find(0));

        // Its sheet is white with the note on it; the pages after it come from the new engine.
        const QImage shot = view.grab().toImage();
        const QRect sheet = [&] {
            const auto rect = view.pageLayout().pageRect(0);
            const auto topLeft = view.viewport().toView({rect.x, rect.y});
            return QRectF(topLeft.x, topLeft.y, rect.width * view.viewport().zoom, rect.height * view.viewport().zoom)
                .toAlignedRect()
                .intersected(view.rect());
        }();
        QCOMPARE(QColor(shot.pixel(sheet.left() + 4, sheet.top() + 4)), QColor(Qt::white));
        bool inked = false;
        for (int x = sheet.left(); x < sheet.right() && !inked; ++x)
            inked = QColor(shot.pixel(x, sheet.center().y())) != QColor(Qt::white);
        QVERIFY2(inked, "the note is drawn across the middle of the sheet");
        view.act(PdfKeyAction::NextPage);
        QTRY_VERIFY_WITH_TIMEOUT(rendered.contains(QVariantList{1}), kWaitMs);
        QVERIFY(!view.isPageFailed(1));
    }

private:
    QTemporaryDir m_dir;
    EngineClient *m_client = nullptr;
};

QTEST_MAIN(TestEngineClient)
#include "tst_engine_client.moc"
