#pragma once
// Opens one PDF document and renders its pages, on its own thread. The view talks to it only
// through queued calls and signals: the worker owns its QPdfDocument, which the interface
// thread never touches, so the interface never waits on the renderer.
//
// Work runs one unit per event (one page rendering, or one batch of page sizes), so a newer
// wish list replaces the queue between two renderings and stale ones are dropped unrendered.
#include "render/engine_metatypes.h"
#include "render/pdf_render_job.h"

#include "core/pdf/page_frame.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

class QPdfDocument;
class QThread;

class PdfRenderWorker : public QObject
{
    Q_OBJECT
public:
    // Starts a thread that owns the worker; shutdown() ends both, whenever the current unit ends.
    [[nodiscard]] static PdfRenderWorker *start();
    ~PdfRenderWorker() override;

    // Each of these is to be called through a queued invocation, on the worker's thread, with
    // the engine's messages; the document's id is the owner of every unit of work it announces.
    // With the view's size known, page 1 is rendered at once at the first display's scale.
    // Without `readSizes`, the other pages' sizes are never read (reading them stalled before).
    // The password is handed to the renderer only; it is never logged. The text of
    // `textlessPages` is taken as empty and never read; without `readFrames` text is left where
    // the renderer places it. Once the pages in view are rendered, the pages' text is read ahead
    // while nothing else waits, so a search finds it ready.
    void open(const core::engine::OpenDocument &request);
    // `seen` is the sequence number of the last rendering the view has received: jobs rendered
    // after it are already on their way and are not rendered again.
    void setWanted(const core::engine::SetWanted &request);
    void shutdown();
    // Reads the outline (empty for none) once the pages in view are rendered, and answers with
    // outlineRead.
    void readOutline(const core::engine::ReadOutline &request);
    // Searches every page's text, case-insensitively, from the start page on and wrapping, a
    // slice of pages per unit of work; answers with textFound after each slice, each page's
    // matches together. A page's text is read once and kept, so the next search costs little.
    // Matches get their rectangles (a text lookup each) only on the start page, on the first
    // page with matches and for the first few others; a page's matches are sent again as their
    // rectangles come. A new call replaces the search under way; an empty text stops it and
    // reads the pages' text ahead, from the start page on, while nothing else waits.
    void find(const core::engine::FindText &request);
    // The text on a page between two points (points from its top-left), or the whole page's;
    // answers with textSelected. A point above the page stands for its first character and
    // one below it for its last, so a selection over several pages is made of one per page.
    void selectText(const core::engine::SelectText &request);
    // Opens and renders a tiny built-in page in a standard font and lets it go, so that the
    // renderer's one-time set-up (its library, font lookup, glyph caches) is done before the
    // first real document. `scratchFolder` takes the page's file for that moment.
    void warmUp(const QString &scratchFolder);

    // Page sizes read per unit of work, after the first.
    static constexpr int kSizeBatch = 100;
    // Sizes read at most, and pages whose text is read ahead while nothing else waits (the
    // renderer keeps something of every page it reads): a document's claimed page count must
    // not decide how long the engine works or how much it keeps.
    static constexpr int kMaxPagesSized = 100000;
    static constexpr int kMaxPagesReadAhead = 5000;
    // Documents up to this many pages have every page's size read before the first display, so
    // it shows the whole document's cover scale from the start.
    static constexpr int kSizesBeforeFirstDisplay = 200;

    // Test builds of the engine: units matching core::engine::stallArgument() stall for good
    // (TestAction::Stall) or crash the engine (TestAction::CrashIn) once they start.
    static void trapUnits(core::engine::TestAction action, std::uint64_t argument);
    // Springs the trap when the unit is one of those.
    static void trapIfAsked(const core::engine::WorkUnit &unit);

signals:
    // `leadingSizes`: page 1's size. For a document of up to kSizesBeforeFirstDisplay pages the
    // other sizes follow at once in pageSizesRead, before page 1 is rendered.
    void opened(const core::engine::Opened &answer);
    void failed(const core::engine::OpenFailed &answer);
    void pageSizesRead(const core::engine::PageSizes &answer);
    void rendered(quint64 document, const core::engine::RenderJob &job, const QImage &image, quint64 sequence);
    // The renderer gave nothing for this page.
    void renderFailed(const core::engine::PageFailed &answer);
    void outlineRead(const core::engine::OutlineRead &answer);
    void textSelected(const core::engine::TextSelected &answer);
    void textFound(const core::engine::TextFound &answer);
    // Each unit of work, before it starts and once it has ended; only the innermost unit under
    // way is ever announced, so a stall names what the renderer is really doing.
    void workStarted(const core::engine::WorkUnit &unit);
    void workEnded(const core::engine::WorkUnit &unit);

private:
    PdfRenderWorker() = default;
    void post();
    void step();
    void render(const core::engine::RenderJob &job);
    void searchSlice();
    void readOutlineNow();
    void readAheadSlice();
    // The page's case-folded text, read and kept on first use (kept only within kMaxTextChars).
    const std::u16string &pageText(int page);
    class UnitScope;
    friend class UnitScope;
    // The renderer places text as if each page's visible box started at the origin, unturned;
    // the pages' frames, read from the file once before text is first wanted, put it where the
    // page shows it. Without a frame (unreadable, or not agreeing with the renderer's page size)
    // text stays where the renderer puts it.
    void readFrames();
    const core::pdf::PageFrame *frameOf(int page);
    core::pdf::RectF shownRect(int page, const QRectF &rendererRect);
    QPointF rendererPoint(int page, QPointF shown);

    std::unique_ptr<QPdfDocument> m_document;
    QString m_path;
    QString m_password; // for reading the frames and outline of a protected document; dies with it
    bool m_readFrames = true;
    bool m_framesRead = false;
    std::vector<core::pdf::PageFrame> m_frames;
    quint64 m_generation = 0;
    int m_pageCount = 0;
    int m_sizesRead = 0;
    int m_sizesWanted = 0;
    bool m_outlineWanted = false;
    bool m_wishesKnown = false; // the view has sent its first wish list
    std::vector<core::engine::RenderJob> m_queue;
    bool m_posted = false;
    quint64 m_sequence = 0;
    struct Sent {
        quint64 sequence;
        core::engine::RenderJob job;
    };
    std::deque<Sent> m_sent; // recent renderings, newest last
    struct Search {
        quint64 request = 0;
        std::u16string query; // case-folded
        int start = 0;
        int searched = 0; // pages whose text was searched so far
        bool found = false; // a page with matches was searched
        int eagerLeft = kEagerRects; // matches beyond the first pages still given rectangles
        // Pages whose matches' rectangles are being read, first ones first.
        struct Located {
            std::vector<core::pdf::TextRange> ranges;
            PdfTextMatches matches; // the page's, rectangles read up to `next`
            std::size_t next = 0;
        };
        std::deque<Located> locating;
        std::deque<Located> later; // placed after every page is counted
    };
    std::optional<Search> m_search;
    static constexpr int kSearchSliceMs = 15;
    static constexpr int kEagerRects = 16;
    // Pages' texts, for the document of m_textGeneration; an empty slot is unread or empty.
    quint64 m_textGeneration = 0;
    std::unordered_map<int, std::u16string> m_pageTexts;
    std::size_t m_textChars = 0;
    std::u16string m_uncachedText; // a page read past the limit
    static constexpr std::size_t kMaxTextChars = std::size_t(16) << 20;
    int m_readAheadFrom = -1; // -1: no read-ahead
    int m_readAheadChecked = 0;
    int m_readAheadEnd = 0;
    static constexpr int kReadAheadSliceMs = 5; // renderings wait no longer than this for a slice
    std::unordered_set<int> m_textless;
    std::vector<core::engine::WorkUnit> m_units; // under way, innermost last
    // The text boxes and character count of the pages a selection was last made on, newest first.
    struct PageText {
        int page = 0;
        std::vector<core::pdf::RectF> boxes;
        int chars = 0;
    };
    const PageText &textBoxes(int page);
    std::deque<PageText> m_textBoxes;
    static constexpr std::size_t kTextBoxPagesKept = 4;
    static constexpr size_t kSentKept = 64;
};
