// The engine process and its watchdog, with the real pellory-engine in test mode. A unit that
// stalls is charged to the document or picture it belongs to, and only to it; an engine that
// ends or stops answering charges nobody the first time, and whatever waited goes to a new
// engine; nothing is ever decoded in the app's own process.
#include "pdf_fixture.h"

#include "view/doc/preview/engine_client.h"
#include "view/doc/preview/pdf_error_banner.h"
#include "view/doc/preview/pdf_view.h"
#include "view/doc/preview/picture_view.h"

#include <QDir>
#include <QImageWriter>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using core::engine::stallArgument;
using core::engine::TestAction;
using core::engine::TestCommand;
using core::engine::WorkKind;

namespace {

constexpr int kStallMs = 1000;
constexpr int kSilenceMs = 4000; // as in the product: a busy machine may delay a beat
constexpr int kSlackMs = 1500;
constexpr int kWaitMs = 10000;

// A document source with a spy on each answer.
struct Source {
    PdfDocumentSource *source = EngineClient::instance()->newDocumentSource();
    QSignalSpy opened{source, &PdfDocumentSource::opened};
    QSignalSpy failed{source, &PdfDocumentSource::failed};
    QSignalSpy rendered{source, &PdfDocumentSource::rendered};
    QSignalSpy pageFailed{source, &PdfDocumentSource::pageFailed};
    QSignalSpy found{source, &PdfDocumentSource::textFound};
    QSignalSpy selected{source, &PdfDocumentSource::textSelected};
    QSignalSpy outline{source, &PdfDocumentSource::outlineRead};
    ~Source() { source->shutdown(); }

    void open(const QString &path, const QString &password = {})
    {
        core::engine::OpenDocument request;
        request.path = path.toStdString();
        request.password = password.toStdString();
        source->open(request);
    }
    void want(int page) { source->setWanted({0, lastSequence(), {{page, 0.5, true}}}); }
    [[nodiscard]] quint64 lastSequence() const { return rendered.isEmpty() ? 0 : rendered.last().at(2).toULongLong(); }
    [[nodiscard]] QList<int> renderedPages() const
    {
        QList<int> pages;
        for (const QList<QVariant> &answer : rendered)
            pages << answer.at(0).value<core::engine::RenderJob>().page;
        return pages;
    }
};

// What the pixel folder holds: the running engine's own folder at most.
QStringList pixelFolders()
{
    return QDir(EngineClient::instance()->pixelFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

} // namespace

class TestEngineClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        EngineClient::setTestCommandsEnabled(true);
        EngineClient::setLimits(kStallMs, kSilenceMs);
        QVERIFY(m_dir.isValid());
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        for (const char *name : {"a.png", "b.png", "c.png"})
            QVERIFY(QImageWriter(m_dir.filePath(QString::fromLatin1(name))).write(picture));
        QVERIFY(pdf_fixture::writePages(m_dir.filePath(QStringLiteral("three.pdf")), 3));
        QVERIFY(pdf_fixture::writePages(m_dir.filePath(QStringLiteral("other.pdf")), 2));
        m_client = EngineClient::instance();
        QVERIFY(m_client);
        m_client->warmUp();
        QTRY_VERIFY(m_client->engineProcessId() > 0);
    }
    void cleanup() { EngineClient::setStartupTestCommands({}); }

    void engineEndsAndANewOneWorks_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<quint64>("argument");
        QTest::addColumn<bool>("ends");
        // Stopped as a whole: found out by its silence, like a process stopped by a signal.
        QTest::newRow("stops answering") << int(TestAction::HangNow) << quint64(0) << true;
        QTest::newRow("crash") << int(TestAction::Crash) << quint64(0) << true;
        QTest::newRow("exit") << int(TestAction::Exit) << quint64(0) << true;
        QTest::newRow("malformed message") << int(TestAction::Garbage) << quint64(0) << true;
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
        const qint64 before = m_client->engineProcessId();
        QSignalSpy lost(m_client, &EngineClient::engineLost);

        // A picture asked for after the command waits behind it: it is not blamed, and shows
        // once a new engine is up.
        m_client->sendTestCommand(TestAction(action), argument);
        PictureView asked;
        asked.setPath(m_dir.filePath(QStringLiteral("b.png")));
        QTRY_VERIFY_WITH_TIMEOUT(asked.isDecoded(), kSilenceMs + kSlackMs + kWaitMs);
        QVERIFY(!asked.hasFailed());
        QCOMPARE(lost.count(), ends ? 1 : 0);
        QCOMPARE(m_client->engineProcessId() != before, ends);
        // The engine that ended took its pixel folder with it.
        QTRY_COMPARE(pixelFolders().size(), 1);
    }

    void openDocumentCarriesOnInANewEngine()
    {
        Source doc;
        doc.open(m_dir.filePath(QStringLiteral("three.pdf")));
        QTRY_COMPARE_WITH_TIMEOUT(doc.opened.count(), 1, kWaitMs);
        QCOMPARE(doc.opened.at(0).at(0).value<core::engine::Opened>().pageCount, 3);
        doc.want(0);
        QTRY_COMPARE_WITH_TIMEOUT(doc.rendered.count(), 1, kWaitMs);

        // The engine crashes while page 3 is wanted: a new engine opens the document again and
        // renders it, with no second `opened` and no failure.
        QSignalSpy lost(m_client, &EngineClient::engineLost);
        m_client->sendTestCommand(TestAction::Crash);
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, kWaitMs);
        doc.want(2);
        QTRY_COMPARE_WITH_TIMEOUT(doc.rendered.count(), 2, kWaitMs);
        QCOMPARE(doc.renderedPages(), (QList<int>{0, 2}));
        QCOMPARE(doc.rendered.at(1).at(1).value<QImage>().size(), QSize(298, 421));
        QCOMPARE(doc.opened.count(), 1);
        QCOMPARE(doc.failed.count(), 0);
        QCOMPARE(doc.pageFailed.count(), 0);
    }

    void pageGetsASecondTryInANewEngine_data()
    {
        QTest::addColumn<bool>("everyEngine");
        // Ended once while rendering it: the page shows from the next engine.
        QTest::newRow("one engine ends") << false;
        // Every engine ends on it: marked after the second, and the others still show.
        QTest::newRow("every engine ends") << true;
    }
    void pageGetsASecondTryInANewEngine()
    {
        QFETCH(bool, everyEngine);
        const TestCommand crashOnPage2{TestAction::CrashIn, stallArgument(WorkKind::Render, 1)};
        if (everyEngine)
            EngineClient::setStartupTestCommands({crashOnPage2});
        Source doc;
        doc.open(m_dir.filePath(QStringLiteral("three.pdf")));
        QTRY_COMPARE_WITH_TIMEOUT(doc.opened.count(), 1, kWaitMs);
        QSignalSpy lost(m_client, &EngineClient::engineLost);
        m_client->sendTestCommand(crashOnPage2.action, crashOnPage2.argument);
        doc.want(1);
        if (!everyEngine) {
            QTRY_COMPARE_WITH_TIMEOUT(doc.rendered.count(), 1, kWaitMs);
            QCOMPARE(doc.renderedPages(), QList<int>{1});
            QCOMPARE(doc.pageFailed.count(), 0);
            QCOMPARE(lost.count(), 1);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(doc.pageFailed.count(), 1, kWaitMs);
        QCOMPARE(doc.pageFailed.at(0).at(0).toInt(), 1);
        QCOMPARE(lost.count(), 2);
        EngineClient::setStartupTestCommands({});
        doc.want(2);
        QTRY_COMPARE_WITH_TIMEOUT(doc.rendered.count(), 1, kWaitMs);
        QCOMPARE(doc.failed.count(), 0);
    }

    void passwordInANewEngine_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("opens");
        QTest::newRow("none") << QString() << false;
        QTest::newRow("wrong") << QStringLiteral("guess") << false;
        QTest::newRow("right") << QStringLiteral("secret") << true;
    }
    void passwordInANewEngine()
    {
        QFETCH(QString, password);
        QFETCH(bool, opens);
        const QString path = m_dir.filePath(QStringLiteral("locked.pdf"));
        QVERIFY(pdf_fixture::writeBytes(path, pdf_fixture::passwordProtected("secret")));
        Source doc;
        doc.open(path, password);
        QTRY_COMPARE_WITH_TIMEOUT(doc.opened.count() + doc.failed.count(), 1, kWaitMs);
        QCOMPARE(doc.opened.count(), opens ? 1 : 0);
        if (!opens) {
            QVERIFY(doc.failed.at(0).at(0).value<core::engine::OpenFailed>().passwordRequired);
            return;
        }
        // A new engine opens it again with the same password, without a second `opened`.
        QSignalSpy lost(m_client, &EngineClient::engineLost);
        m_client->sendTestCommand(TestAction::Crash);
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, kWaitMs);
        doc.want(0);
        QTRY_COMPARE_WITH_TIMEOUT(doc.rendered.count(), 1, kWaitMs);
        QCOMPARE(doc.failed.count(), 0);
        QCOMPARE(doc.opened.count(), 1);
    }

    void outlineAndFindAndSelect()
    {
        const QString outlined = m_dir.filePath(QStringLiteral("outline.pdf"));
        QVERIFY(pdf_fixture::writeBytes(outlined, pdf_fixture::withOutline()));
        Source withOutline;
        withOutline.open(outlined);
        QTRY_COMPARE_WITH_TIMEOUT(withOutline.opened.count(), 1, kWaitMs);
        withOutline.want(0); // read once the pages in view are
        withOutline.source->readOutline();
        QTRY_COMPARE_WITH_TIMEOUT(withOutline.outline.count(), 1, kWaitMs);
        const auto entries = withOutline.outline.at(0).at(0).value<core::engine::OutlineRead>().entries;
        QCOMPARE(int(entries.size()), 4);
        QCOMPARE(entries[3].title, std::string("Appendix"));
        QCOMPARE(entries[3].page, 2);

        Source doc;
        doc.open(m_dir.filePath(QStringLiteral("three.pdf")));
        QTRY_COMPARE_WITH_TIMEOUT(doc.opened.count(), 1, kWaitMs);
        // A second request replaces the first: only its answers come, the last one done.
        doc.source->find({0, 1, "Page", 0});
        doc.source->find({0, 2, "page 2", 1});
        const auto answer = [&](qsizetype i) { return doc.found.at(i).at(0).value<core::engine::TextFound>(); };
        QTRY_VERIFY_WITH_TIMEOUT(!doc.found.isEmpty() && answer(doc.found.size() - 1).done, kWaitMs);
        QList<int> pages;
        for (qsizetype i = 0; i < doc.found.size(); ++i)
            if (answer(i).request == 2) // the first request may have answered before the second arrived
                for (const core::pdf::TextMatch &m : answer(i).matches)
                    pages << m.page;
        QCOMPARE(pages, QList<int>{1});
        QCOMPARE(answer(doc.found.size() - 1).pagesSearched, 3);
        // The text of a page comes the same way.
        doc.source->selectText({0, 9, 1, {}, {}, true});
        QTRY_COMPARE_WITH_TIMEOUT(doc.selected.count(), 1, kWaitMs);
        const auto selection = doc.selected.at(0).at(0).value<core::engine::TextSelected>();
        QCOMPARE(selection.page, 1);
        QVERIFY(QString::fromStdString(selection.text).contains(QStringLiteral("Page 2")));

        // A page whose text stalls the engine: the selection asked there is answered, empty, by
        // the next engine, and the other pages' text still comes.
        QSignalSpy lost(m_client, &EngineClient::engineLost);
        m_client->sendTestCommand(TestAction::Stall, stallArgument(WorkKind::Text, 2));
        doc.source->selectText({0, 10, 2, {}, {}, true});
        QTRY_COMPARE_WITH_TIMEOUT(doc.selected.count(), 2, kStallMs + kSlackMs + kWaitMs);
        const auto stalled = doc.selected.at(1).at(0).value<core::engine::TextSelected>();
        QCOMPARE(stalled.request, quint64(10));
        QVERIFY(stalled.text.empty());
        QCOMPARE(lost.count(), 1);
        doc.source->selectText({0, 11, 0, {}, {}, true});
        QTRY_COMPARE_WITH_TIMEOUT(doc.selected.count(), 3, kWaitMs);
        QVERIFY(QString::fromStdString(doc.selected.at(2).at(0).value<core::engine::TextSelected>().text)
                    .contains(QStringLiteral("Page 1")));
    }

    void stalledTextReadBlamesNoPage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("page");
        QTest::addColumn<QList<int>>("found");
        QTest::newRow("a page's text") << int(WorkKind::Text) << 2 << QList<int>{0, 1, 3, 4};
        QTest::newRow("the pages' frames") << int(WorkKind::Frames) << -1 << QList<int>{0, 1, 2, 3, 4};
    }
    void stalledTextReadBlamesNoPage()
    {
        // The engine stalls while reading page 3's text ahead (or the frames that place text):
        // no page is refused, the new engine does not read it again, and a search finds the
        // word on the other pages.
        QFETCH(int, kind);
        QFETCH(int, page);
        QFETCH(QList<int>, found);
        const QString path = m_dir.filePath(QStringLiteral("five.pdf"));
        QVERIFY(pdf_fixture::writePages(path, 5));
        QSignalSpy lost(m_client, &EngineClient::engineLost);
        m_client->sendTestCommand(TestAction::Stall, stallArgument(WorkKind(kind), page));
        Source doc;
        doc.open(path);
        QTRY_COMPARE_WITH_TIMEOUT(doc.opened.count(), 1, kWaitMs);
        doc.want(0);
        QTRY_COMPARE_WITH_TIMEOUT(doc.rendered.count(), 1, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, kStallMs + kSlackMs + kWaitMs);

        doc.source->find({0, 7, "page", 0});
        const auto answer = [&](qsizetype i) { return doc.found.at(i).at(0).value<core::engine::TextFound>(); };
        QTRY_VERIFY_WITH_TIMEOUT(!doc.found.isEmpty() && answer(doc.found.size() - 1).done, kWaitMs);
        // Answers are merged as the view merges them: a page may come again in a later slice.
        std::vector<core::pdf::TextMatch> matches;
        int current = -1;
        for (qsizetype i = 0; i < doc.found.size(); ++i)
            core::pdf::mergePageMatches(matches, answer(i).matches, current);
        QList<int> pages;
        for (const core::pdf::TextMatch &m : matches)
            pages << m.page;
        QVERIFY2(pages == found, qPrintable(QDebug::toString(pages)));
        // Its rendering is not blamed, and no further engine is lost to it.
        doc.want(2);
        QTRY_COMPARE_WITH_TIMEOUT(doc.rendered.count(), 2, kWaitMs);
        QCOMPARE(doc.renderedPages(), (QList<int>{0, 2}));
        QTest::qWait(kStallMs + kSlackMs);
        QCOMPARE(doc.pageFailed.count(), 0);
        QCOMPARE(lost.count(), 1);
    }

    void damagedFileDoesNotAskForAPassword()
    {
        const QString path = m_dir.filePath(QStringLiteral("damaged.pdf"));
        QVERIFY(pdf_fixture::writeBytes(path, "%PDF-1.4\n1 0 obj\n<< /Type"));
        Source doc;
        doc.open(path);
        QTRY_COMPARE_WITH_TIMEOUT(doc.failed.count(), 1, kWaitMs);
        QVERIFY(!doc.failed.at(0).at(0).value<core::engine::OpenFailed>().passwordRequired);
    }

    void stalledOpeningIsChargedToItsOwnDocument_data()
    {
        QTest::addColumn<bool>("sameView");
        // Another view opens a good document while the first one's opening stalls.
        QTest::newRow("two views") << false;
        // The same view: the stalled document is closed for the good one.
        QTest::newRow("picked in its place") << true;
    }
    void stalledOpeningIsChargedToItsOwnDocument()
    {
        QFETCH(bool, sameView);
        const QString stalls = m_dir.filePath(QStringLiteral("stalls.pdf"));
        QVERIFY(pdf_fixture::writePages(stalls, 1));
        PdfView first;
        first.resize(800, 600);
        first.show();
        m_client->sendTestCommand(TestAction::Stall, stallArgument(WorkKind::Open));
        first.setPath(stalls);
        QTest::qWait(200);
        m_client->sendTestCommand(TestAction::Stall, 0); // later openings go through
        PdfView second;
        second.resize(800, 600);
        second.show();
        PdfView &good = sameView ? first : second;
        good.setPath(m_dir.filePath(QStringLiteral("other.pdf")));
        QTRY_COMPARE_WITH_TIMEOUT(good.state(), PdfView::State::Shown, kStallMs + kSlackMs + kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(good.isSharp(), kWaitMs);
        if (sameView)
            return;
        QTRY_COMPARE_WITH_TIMEOUT(first.state(), PdfView::State::Failed, kWaitMs);
        QVERIFY(first.errorBanner());
        QCOMPARE(first.errorBanner()->message(), QStringLiteral("The document could not be read"));
        QVERIFY(first.errorBanner()->isVisible());
    }

    void documentWaitingOnAStoppedEngineOpens()
    {
        QSignalSpy lost(m_client, &EngineClient::engineLost);
        m_client->warmUp();
        m_client->sendTestCommand(TestAction::HangNow);
        PdfView view;
        view.resize(800, 600);
        view.show();
        view.setPath(m_dir.filePath(QStringLiteral("three.pdf")));
        QTRY_VERIFY_WITH_TIMEOUT(view.isSharp(), kSilenceMs + kSlackMs + kWaitMs);
        QCOMPARE(view.state(), PdfView::State::Shown);
        QCOMPARE(lost.count(), 1);
    }

    void stalledPageSizesKeepTheDocumentShown_data()
    {
        QTest::addColumn<int>("pages");
        // Small documents read every size before the first display, large ones after it.
        QTest::newRow("sizes before the first display") << 4;
        QTest::newRow("sizes after the first display") << 250;
    }
    void stalledPageSizesKeepTheDocumentShown()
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
        QSignalSpy lost(m_client, &EngineClient::engineLost);
        m_client->sendTestCommand(TestAction::Stall, stallArgument(WorkKind::Sizes));
        view.setPath(path);
        QTRY_VERIFY_WITH_TIMEOUT(view.isSharp(), kStallMs + kSlackMs + kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, kStallMs + kSlackMs);
        view.act(PdfKeyAction::LastPage);
        QTRY_VERIFY_WITH_TIMEOUT(rendered.contains(QVariantList{pages - 1}), kWaitMs);
        QCOMPARE(view.state(), PdfView::State::Shown);
        QVERIFY(!view.isPageFailed(0));
        QVERIFY(!view.isPageFailed(pages - 1));
        // No further engine was lost to the sizes.
        QTest::qWait(kStallMs + kSlackMs);
        QCOMPARE(lost.count(), 1);
    }

    void loopingOutlineCostsNoEngine()
    {
        const QString path = m_dir.filePath(QStringLiteral("looping-outline.pdf"));
        QVERIFY(pdf_fixture::writeBytes(path, pdf_fixture::loopingOutline()));
        QSignalSpy lost(m_client, &EngineClient::engineLost);
        PdfView view;
        view.resize(800, 600);
        view.show();
        view.setPath(path);
        QTRY_VERIFY_WITH_TIMEOUT(view.isSharp(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!view.outline().empty(), kWaitMs);
        QVERIFY(view.outline().size() <= 2);
        QVERIFY(!view.isPageFailed(0));
        QTest::qWait(kStallMs + kSlackMs);
        QCOMPARE(lost.count(), 0);
    }

    void claimedPageCountDecidesNothing()
    {
        // 2.7 KB that claims 8,388,608 pages: page 1 shows, the window stays free, the sizes
        // read stop at a bound, and the next document opens.
        const QString path = m_dir.filePath(QStringLiteral("claims.pdf"));
        QVERIFY(pdf_fixture::writeBytes(path, pdf_fixture::claimedPages(23)));
        PdfView view;
        view.resize(800, 600);
        view.show();
        view.setPath(path);
        QTRY_VERIFY_WITH_TIMEOUT(view.isSharp(), kWaitMs);
        QCOMPARE(view.pageCount(), 8388608);
        view.act(PdfKeyAction::LastPage);
        QTRY_VERIFY_WITH_TIMEOUT(view.currentPage() == 8388608 && view.isSharp(), kWaitMs);
        view.setPath(m_dir.filePath(QStringLiteral("other.pdf")));
        QTRY_VERIFY_WITH_TIMEOUT(view.isSharp(), kWaitMs);
        QCOMPARE(view.pageCount(), 2);
    }

    void documentClosedMidUnitCostsNoEngine()
    {
        // Closed while its page renders: the unit's end still reaches the watchdog, so it is not
        // taken for a stall later on.
        QSignalSpy lost(m_client, &EngineClient::engineLost);
        m_client->sendTestCommand(TestAction::Slow,
                                  stallArgument(WorkKind::Render) | core::engine::slowedMs(kStallMs / 2));
        {
            Source doc;
            doc.open(m_dir.filePath(QStringLiteral("three.pdf")));
            QTRY_COMPARE_WITH_TIMEOUT(doc.opened.count(), 1, kWaitMs);
            doc.want(0);
            QTest::qWait(kStallMs / 4); // the rendering is under way
        }
        m_client->sendTestCommand(TestAction::Slow, 0);
        QTest::qWait(kStallMs + kSlackMs);
        QCOMPARE(lost.count(), 0);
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

    void stalledPageShowsItsNote()
    {
        PdfView view;
        view.resize(800, 600);
        view.show();
        QSignalSpy rendered(&view, &PdfView::pageRendered);
        m_client->sendTestCommand(TestAction::Stall, stallArgument(WorkKind::Render, 0));
        view.setPath(m_dir.filePath(QStringLiteral("three.pdf")));
        QTRY_COMPARE_WITH_TIMEOUT(view.state(), PdfView::State::Shown, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(view.isPageFailed(0), kStallMs + kSlackMs);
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

    void stalledPictureSaysSo()
    {
        m_client->sendTestCommand(TestAction::Stall, stallArgument(WorkKind::Picture));
        PictureView view;
        view.resize(400, 300);
        view.show();
        view.setPath(m_dir.filePath(QStringLiteral("a.png")));
        QTRY_VERIFY_WITH_TIMEOUT(view.hasFailed(), kStallMs + kSlackMs + kWaitMs);
        QVERIFY(view.refusal());
        QVERIFY(view.refusal()->isVisible());
        QVERIFY(view.refusal()->text().startsWith(PictureView::kRefusedText));
        // The next picture decodes in the new engine.
        PictureView next;
        next.setPath(m_dir.filePath(QStringLiteral("c.png")));
        QTRY_VERIFY_WITH_TIMEOUT(next.isDecoded(), kWaitMs);
    }

    void enginesThatNeverAnswerRefuseTheFileNotIsolation()
    {
        // Every engine exits at once: after a few, the file is refused with a message, and
        // nothing is decoded in the app; the next file gets a fresh engine.
        EngineClient::setStartupTestCommands({{TestAction::Exit, 3}});
        m_client->sendTestCommand(TestAction::Exit, 3);
        PictureView refused;
        refused.resize(400, 300);
        refused.show();
        refused.setPath(m_dir.filePath(QStringLiteral("b.png")));
        QTRY_VERIFY_WITH_TIMEOUT(refused.hasFailed(), kWaitMs);
        QVERIFY(!refused.isDecoded());
        QVERIFY(refused.refusal());
        PdfView view;
        view.resize(800, 600);
        view.show();
        view.setPath(m_dir.filePath(QStringLiteral("other.pdf")));
        QTRY_COMPARE_WITH_TIMEOUT(view.state(), PdfView::State::Failed, kWaitMs);

        EngineClient::setStartupTestCommands({});
        PictureView after;
        after.setPath(m_dir.filePath(QStringLiteral("c.png")));
        QTRY_VERIFY_WITH_TIMEOUT(after.isDecoded(), kWaitMs);
        QTRY_COMPARE(pixelFolders().size(), 1);
    }

private:
    QTemporaryDir m_dir;
    EngineClient *m_client = nullptr;
};

QTEST_MAIN(TestEngineClient)
#include "tst_engine_client.moc"
