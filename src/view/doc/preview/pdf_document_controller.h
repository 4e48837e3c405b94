#pragma once
// The open PDF document, without a widget: its source and the conversation with it, the page
// layout as sizes arrive, the renderings kept and wished for, the pages that failed, the
// outline, find and selection. PdfView owns the viewport and tells this what it shows.
//
// Calls change the state without signalling it, except for the selection; the source's answers
// are signalled. Only the current source is listened to: a document closed or replaced says
// nothing more. Interface thread only.
#include "core/pdf/page_layout.h"
#include "render/pdf_render_job.h"
#include "view/doc/preview/pdf_document_source.h"
#include "view/doc/preview/pdf_page_cache.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <map>
#include <unordered_set>
#include <vector>

class PdfDocumentController : public QObject
{
    Q_OBJECT
public:
    enum class State { Opening, Shown, Failed };

    explicit PdfDocumentController(QObject *parent = nullptr);
    ~PdfDocumentController() override;

    // Where documents opened from now on come from; empty: the engine process.
    static void setSourceFactory(PdfDocumentSourceFactory factory);

    // Closes the document and opens the one at `path`. `viewSize` is empty while the view is not
    // shown: page 1 then waits for the first wish list instead of being rendered ahead.
    void open(const QString &path, core::engine::PointSize viewSize, double devicePixelRatio);
    // After a failure, the same path again with a password; the state stays Failed meanwhile.
    void openWithPassword(const QString &password, core::engine::PointSize viewSize, double devicePixelRatio);
    // Lets the document go and forgets what was known of it; the path stays.
    void close();

    [[nodiscard]] QString path() const { return m_path; }
    // A source serves the path.
    [[nodiscard]] bool isOpen() const { return !m_source.isNull(); }
    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] const core::pdf::PageLayout &layout() const { return m_layout; }
    [[nodiscard]] const PdfPageCache &cache() const { return m_cache; }
    [[nodiscard]] bool isPageFailed(int page) const { return m_failedPages.count(page) > 0; }
    // Flattened; empty while unknown or when the document has none.
    [[nodiscard]] const PdfOutline &outline() const { return m_outline; }

    // Asks for the renderings the area `visible` (document units) wants at `deviceScale`, those
    // cached at that scale and failed pages left out. The cache is trimmed around that area.
    void requestRenders(const core::pdf::RectF &visible, double deviceScale);
    // The scale of the last wish list; 0 before the first.
    [[nodiscard]] double plannedScale() const { return m_plannedScale; }

    // Searches from `fromPage` (0-based), dropping the matches known; an empty text only stops.
    void find(const QString &text, int fromPage);
    // The engine places the matches on the page a search starts from: when `page` has matches
    // without places, the search is asked again from there, once per page in a row.
    void locateMatchesOn(int page);
    [[nodiscard]] const PdfTextMatches &matches() const { return m_matches; } // document order
    [[nodiscard]] int currentMatch() const { return m_currentMatch; }         // -1 for none
    void setCurrentMatch(int index) { m_currentMatch = index; }
    [[nodiscard]] bool isSearchDone() const { return m_searchDone; }
    // A search for some text is under way or finished, and not stopped.
    [[nodiscard]] bool hasSearch() const { return m_findRequest != 0; }

    // The selection's parts, one per page: a part's answer is awaited before it is asked again,
    // so a drag moving faster than pages' text is read asks only for where it ended.
    void wantSelection(const std::vector<core::pdf::PageSelection> &parts);
    void clearSelection();
    // The parts answered so far, in page order.
    [[nodiscard]] std::vector<PdfTextSelection> selection() const;
    [[nodiscard]] QString selectedText() const;
    // Where the page's part lies on it; empty when it has none or none is answered yet.
    [[nodiscard]] const std::vector<core::pdf::RectF> &selectionRects(int page) const;

signals:
    void stateChanged(PdfDocumentController::State state);
    // The document is shown: after stateChanged, with the leading pages' layout.
    void opened();
    // Before stateChanged (when the state is new); the state is Failed already.
    void openFailed(const core::engine::OpenFailed &answer, bool passwordTried);
    // Around a batch of page sizes added to the layout.
    void pageSizesArriving();
    void pageSizesArrived();
    void pageRendered(int page);
    void pageFailed(int page);
    void outlineChanged();
    // An answer to the search was merged in; `found` is the answer's own part.
    void matchesFound(const PdfTextMatches &found);
    void selectionChanged();

private:
    [[nodiscard]] static PdfDocumentSourceFactory &sourceFactory();
    void start(const QString &password, core::engine::PointSize viewSize, double devicePixelRatio);
    void setState(State state);
    void onOpened(const core::engine::Opened &answer);
    void onFailed(const core::engine::OpenFailed &answer);
    void onPageSizes(const core::engine::PageSizes &answer);
    void onRendered(const core::engine::RenderJob &job, const QImage &image, quint64 sequence);
    void onPageFailed(int page);
    void onOutline(const core::engine::OutlineRead &answer);
    void onTextFound(const core::engine::TextFound &answer);
    void onTextSelected(const core::engine::TextSelected &answer);
    void askSelectionPart(int page);
    // Keeps the cache within its budget, dropping the renderings farthest from the last plan.
    void trimCache();

    QString m_path;
    State m_state = State::Opening;
    QPointer<PdfDocumentSource> m_source;
    bool m_passwordTried = false; // the source was given a password
    core::pdf::PageLayout m_layout;
    PdfOutline m_outline;

    PdfPageCache m_cache;
    std::unordered_set<int> m_failedPages;
    double m_plannedScale = 0;
    // The last plan: the pages it wanted, and the centre of the area it was made for.
    std::unordered_set<int> m_plannedPages;
    double m_plannedCentre = 0;
    quint64 m_receivedSequence = 0;

    QString m_findText;
    quint64 m_findRequest = 0;
    PdfTextMatches m_matches; // document order
    int m_currentMatch = -1;
    bool m_searchDone = false;
    int m_locatingPage = -1; // the page whose matches' places were last asked for

    struct SelectionPart {
        core::pdf::PageSelection wanted;
        core::pdf::PageSelection asked;
        quint64 request = 0; // awaited; 0 for none
        PdfTextSelection answer;
    };
    std::map<int, SelectionPart> m_selectionParts; // by page
    quint64 m_selectRequest = 0;
};
