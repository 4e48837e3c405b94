#pragma once
// A document in the engine process, through the EngineClient. Keeps what the view has asked
// for, so a new engine can be given it all again, and takes the charge for units of its own
// that the engine could not finish.
#include "view/doc/preview/engine_client.h"
#include "view/doc/preview/pdf_document_source.h"

#include <QList>
#include <QPointer>
#include <map>
#include <set>
#include <vector>

// The phases of a document's life on this side.
enum class DocumentPhase {
    Opening,       // asked to open; nothing known yet
    AwaitingSizes, // opened, held until every page's size has come (small documents)
    Open,          // told to the view
    Failed,        // refused; nothing more is asked or told
};

class EngineDocumentSource : public PdfDocumentSource
{
    Q_OBJECT
public:
    explicit EngineDocumentSource(EngineClient *client);
    ~EngineDocumentSource() override;

    void open(const core::engine::OpenDocument &request) override;
    void setWanted(const core::engine::SetWanted &request) override;
    void readOutline() override;
    void find(const core::engine::FindText &request) override;
    void selectText(const core::engine::SelectText &request) override;
    void shutdown() override;

    [[nodiscard]] DocumentPhase phase() const { return m_phase; }

private:
    friend class EngineClient;
    void onMessage(const core::engine::Message &message);
    void onRendered(const core::engine::PageRendered &answer, std::optional<QImage> image);
    // What a unit of this document the engine could not finish costs it.
    void charge(const core::engine::WorkUnit &unit, EngineCharge why);
    // Opens the document again in a new engine, with what is still wanted.
    void resend();
    // No engine can be had for now: whatever waits is refused.
    void refuseWaiting();
    // An engine ended while this document waited, with none of its units known to be under way.
    void noteUnexplainedLoss();
    void fail(const std::string &details);
    void failPage(int page);
    void sendWanted();
    void releaseOpening();
    [[nodiscard]] bool hasWork() const;

    QPointer<EngineClient> m_client;
    quint64 m_id = 0;
    DocumentPhase m_phase = DocumentPhase::Opening;
    bool m_asked = false;        // an engine has been asked to open it
    int m_unexplainedLosses = 0; // in a row, while waiting
    static constexpr int kUnexplainedLossesTolerated = 3;
    core::engine::OpenDocument m_request;                     // as sent, with what later engines must avoid
    bool m_sizesOutstanding = false;                          // the engine still reads page sizes
    bool m_outlineWanted = false;                             // asked for and not received yet
    quint64 m_findRequest = 0;                                // a search under way; 0 for none
    std::map<quint64, core::engine::SelectText> m_selections; // asked and not answered, by request
    core::engine::Opened m_opened;                            // page count and the sizes held back while AwaitingSizes
    std::vector<core::engine::RenderJob> m_outstanding;       // wanted and not yet received, in the view's order
    std::set<int> m_failedPages;
    quint64 m_sequenceBase = 0; // renderings received from earlier engines
    quint64 m_lastSequence = 0;
};
