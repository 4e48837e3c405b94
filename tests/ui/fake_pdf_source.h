#pragma once
// A stand-in document source: records what the view asks for and answers only when the test
// says so, at once and on the test's own call. Renderings are plain images of the size the
// engine would make for the job, each page in its own shade so a paint can tell them apart.
#include "view/doc/preview/pdf_document_source.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

class FakePdfSource : public PdfDocumentSource
{
    Q_OBJECT
public:
    // Every source a factory made, oldest first; outlives them.
    struct Log {
        std::vector<QPointer<FakePdfSource>> sources;
        // The pages' sizes in points that sources made from now on answer with.
        QList<QSizeF> pages{QSizeF(612, 792), QSizeF(612, 792), QSizeF(612, 792), QSizeF(612, 792)};
        [[nodiscard]] FakePdfSource *last() const { return sources.empty() ? nullptr : sources.back().data(); }
    };

    explicit FakePdfSource(QList<QSizeF> pages) : m_pages(std::move(pages)) {}

    static PdfDocumentSourceFactory factory(const std::shared_ptr<Log> &log)
    {
        return [log] {
            auto *source = new FakePdfSource(log->pages);
            log->sources.emplace_back(source);
            return source;
        };
    }

    // What was asked, in order.
    std::vector<core::engine::OpenDocument> opens;
    std::vector<core::engine::SetWanted> wishes;
    std::vector<core::engine::FindText> finds;
    std::vector<core::engine::SelectText> selections;
    int outlineReads = 0;
    bool isShutDown = false;

    void open(const core::engine::OpenDocument &request) override { opens.push_back(request); }
    void setWanted(const core::engine::SetWanted &request) override { wishes.push_back(request); }
    void readOutline() override { ++outlineReads; }
    void find(const core::engine::FindText &request) override { finds.push_back(request); }
    void selectText(const core::engine::SelectText &request) override { selections.push_back(request); }
    // As the engine's: deleted later, so an answer already on its way still comes from a live object.
    void shutdown() override
    {
        isShutDown = true;
        deleteLater();
    }

    // The jobs of the last wish list.
    [[nodiscard]] std::vector<core::engine::RenderJob> wanted() const
    {
        return wishes.empty() ? std::vector<core::engine::RenderJob>{} : wishes.back().jobs;
    }
    [[nodiscard]] QSize imageSize(const core::engine::RenderJob &job) const
    {
        const QSizeF points = m_pages.value(job.page, m_pages.back());
        return {std::max(1, int(std::lround(points.width() * job.scale))),
                std::max(1, int(std::lround(points.height() * job.scale)))};
    }
    static QColor shade(int page) { return QColor::fromHsv((page * 47) % 360, 160, 200); }

    // Answers.
    void answerOpened(int leading = -1)
    {
        core::engine::Opened answer;
        answer.pageCount = int(m_pages.size());
        const int known = leading < 0 ? int(m_pages.size()) : leading;
        for (int i = 0; i < known; ++i)
            answer.leadingSizes.push_back({m_pages[i].width(), m_pages[i].height()});
        emit opened(answer);
    }
    void answerSizes(int first, int count)
    {
        core::engine::PageSizes answer;
        answer.first = first;
        for (int i = first; i < first + count; ++i)
            answer.sizes.push_back({m_pages[i].width(), m_pages[i].height()});
        emit pageSizesRead(answer);
    }
    void answerFailed(const QString &message, const QString &details, bool passwordRequired = false)
    {
        emit failed({0, message.toStdString(), details.toStdString(), passwordRequired});
    }
    void render(const core::engine::RenderJob &job)
    {
        QImage image(imageSize(job), QImage::Format_ARGB32_Premultiplied);
        image.fill(shade(job.page));
        emit rendered(job, image, ++m_sequence);
    }
    // Renders the jobs of the last wish list, once; how many there were.
    int renderWanted()
    {
        if (m_wishesRendered == wishes.size())
            return 0;
        m_wishesRendered = wishes.size();
        const std::vector<core::engine::RenderJob> jobs = wanted();
        for (const core::engine::RenderJob &job : jobs)
            render(job);
        return int(jobs.size());
    }
    void failPage(int page) { emit pageFailed(page); }
    void answerOutline(std::vector<core::pdf::OutlineEntry> entries) { emit outlineRead({0, std::move(entries)}); }
    // Answers the last find request with `matches`.
    void answerFind(std::vector<core::pdf::TextMatch> matches, bool done, int pagesSearched = 0)
    {
        emit textFound({0, finds.back().request, pagesSearched, done, std::move(matches)});
    }
    // Answers every selection request not answered yet, those asked meanwhile too.
    void answerSelections(const std::function<QString(const core::engine::SelectText &)> &text)
    {
        while (m_selectionsAnswered < selections.size()) {
            const size_t i = m_selectionsAnswered++;
            answerSelection(i, text(selections[i]), {{10, 10, 50, 12}});
        }
    }
    // Answers the selection request `index` (0-based, in the order asked).
    void answerSelection(size_t index, const QString &text, std::vector<core::pdf::RectF> rects)
    {
        const core::engine::SelectText &asked = selections.at(index);
        emit textSelected({0, asked.request, asked.page, text.toStdString(), std::move(rects)});
    }

private:
    QList<QSizeF> m_pages;
    quint64 m_sequence = 0;
    size_t m_wishesRendered = 0;
    size_t m_selectionsAnswered = 0;
};
