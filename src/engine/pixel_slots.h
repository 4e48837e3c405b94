#pragma once
// Reusable files for pixels on their way to the app. Fresh memory costs a page fault for every
// 4 KiB touched, on both sides, which for a whole page costs more than rendering it; a slot is
// faulted in once, kept mapped by the engine and the app, and written again once the app hands
// it back. Slots stop being made at a budget; past it, pixels go through one-off files.
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFile;

class PixelSlots
{
public:
    struct Lease {
        QString name;
        uchar *data = nullptr;
        qint64 bytes = 0;
    };
    // `offered` is called, on any thread, for each slot made ahead of its first use.
    PixelSlots(const QString &folder, qint64 budgetBytes, qint64 spareBytes,
               std::function<void(const QString &name, qint64 bytes)> offered);
    ~PixelSlots();
    PixelSlots(const PixelSlots &) = delete;
    PixelSlots &operator=(const PixelSlots &) = delete;

    // Makes the spare slot, faulted in, on the calling thread.
    void prepareSpare();
    // The smallest free slot of at least `bytes`, or a new one within the budget; nothing when
    // neither is possible. A spare is wanted again when this took the last one.
    [[nodiscard]] std::optional<Lease> acquire(qint64 bytes);
    [[nodiscard]] bool spareWanted() const;
    void release(const QString &name);
    [[nodiscard]] qint64 totalBytes() const;

private:
    struct Slot {
        QString name;
        std::unique_ptr<QFile> file;
        uchar *data = nullptr;
        qint64 bytes = 0;
        bool busy = false;
    };
    std::unique_ptr<Slot> makeSlot(qint64 bytes, bool faultIn) const;

    QString m_folder;
    qint64 m_budget;
    qint64 m_spareBytes;
    std::function<void(const QString &, qint64)> m_offered;
    mutable QMutex m_mutex;
    std::vector<std::unique_ptr<Slot>> m_slots;
    qint64 m_total = 0;
    qint64 m_reserved = 0; // a spare being made, counted against the budget
};
