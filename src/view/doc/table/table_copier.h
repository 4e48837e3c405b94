#pragma once
// Puts selected cells on the clipboard: tab-separated text as text/plain and CSV as text/csv.
// The texts are built on a worker from a shared copy of the source; a new copy cancels the
// one before, and so does the copier's end. Past half a second a label tells how far it has
// come. Interface thread only. The copier has workers of its own: a long copy
// on the shared pool would keep the painter, which splits big fills over that pool, waiting.
#include "core/table/table_copy.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <memory>

class TableCopier : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, Copying };
    static constexpr int kQuietMs = 500; // a copy quicker than this shows nothing
    static inline const QString kPlainMimeType = QStringLiteral("text/plain");
    static inline const QString kCsvMimeType = QStringLiteral("text/csv");

    // The progress label starts as a child of `view`, for it to place.
    explicit TableCopier(QWidget *view);
    ~TableCopier() override;

    void copy(std::shared_ptr<const core::TableSource> source, core::GridRect cells);
    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] QLabel *progressLabel() const { return m_label; }

signals:
    // The clipboard holds the copied cells.
    void copied();

private:
    struct Texts {
        bool cancelled = true;
        QByteArray tsv, csv; // UTF-8
    };

    void cancel();
    void handOver(Texts texts);
    void showProgress();

    QThreadPool m_workers;
    QPointer<QLabel> m_label; // placed by the view, which may let it go first
    QTimer m_progressTimer;
    State m_state = State::Idle;
    std::shared_ptr<core::CopyProgress> m_progress;
    Texts m_handedOver; // what the clipboard holds, unless something else took its place since
    std::size_t m_rows = 0;
    int m_job = 0;
};
