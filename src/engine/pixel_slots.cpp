/*
 * Lends out memory-mapped files as pixel buffers, within a byte budget. A slot goes out busy from
 * acquire and can be lent again once release gets its name; slots are deleted only with the pool.
 * One mutex guards the list, the busy flags and the byte counts, while prepareSpare does its slow
 * file work outside it.
 */
#include "engine/pixel_slots.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutexLocker>

#include <atomic>
#include <cstring>

namespace {

constexpr qint64 kGranule = 1024 * 1024;

// Whole granules: 1 byte becomes 1048576, and 1048576 stays as it is.
qint64 roundedUp(qint64 bytes) { return (bytes + kGranule - 1) / kGranule * kGranule; }

QString newSlotName()
{
    // Atomic because prepareSpare names its slot without holding the mutex.
    static std::atomic<quint64> count{0};
    return QStringLiteral("%1-s%2.px").arg(QCoreApplication::applicationPid()).arg(++count);
}

} // namespace

// A spare size of zero or less is stored as 0, which turns prepareSpare and spareWanted off.
PixelSlots::PixelSlots(const QString &folder, qint64 budgetBytes, qint64 spareBytes,
                       std::function<void(const QString &, qint64)> offered)
    : m_folder(folder), m_budget(budgetBytes), m_spareBytes(spareBytes > 0 ? roundedUp(spareBytes) : 0),
      m_offered(std::move(offered))
{
}

PixelSlots::~PixelSlots()
{
    for (const std::unique_ptr<Slot> &slot : m_slots)
        slot->file->remove(); // a name the app never claimed
}

std::unique_ptr<PixelSlots::Slot> PixelSlots::makeSlot(qint64 bytes, bool faultIn) const
{
    auto slot = std::make_unique<Slot>();
    slot->name = newSlotName();
    slot->bytes = bytes;
    slot->file = std::make_unique<QFile>(QDir(m_folder).filePath(slot->name));
    if (!slot->file->open(QIODevice::ReadWrite | QIODevice::NewOnly) || !slot->file->resize(bytes)
        || !(slot->data = slot->file->map(0, bytes))) {
        slot->file->remove();
        return nullptr;
    }
    // Fault every page in now, while nothing waits for it.
    if (faultIn)
        std::memset(slot->data, 0xFF, size_t(bytes));
    return slot;
}

void PixelSlots::prepareSpare()
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_spareBytes == 0 || m_total + m_reserved + m_spareBytes > m_budget)
            return;
        // Reserved before the lock is dropped, so an acquire running meanwhile counts these bytes
        // and cannot overrun the budget.
        m_reserved += m_spareBytes;
    }
    std::unique_ptr<Slot> slot = makeSlot(m_spareBytes, true);
    QString name;
    {
        QMutexLocker lock(&m_mutex);
        // The reservation ends even on failure; on success the bytes move to the total under the
        // same lock.
        m_reserved -= m_spareBytes;
        if (!slot)
            return;
        name = slot->name;
        m_total += slot->bytes;
        m_slots.push_back(std::move(slot));
    }
    // Called after unlocking, so the callback can use this pool without deadlock.
    if (m_offered)
        m_offered(name, m_spareBytes);
}

std::optional<PixelSlots::Lease> PixelSlots::acquire(qint64 bytes)
{
    if (bytes <= 0)
        return std::nullopt;
    QMutexLocker lock(&m_mutex);
    Slot *best = nullptr;
    // Best fit: with 3 and 8 MiB free, a request for 2 MiB takes the 3.
    for (const std::unique_ptr<Slot> &slot : m_slots)
        if (!slot->busy && slot->bytes >= bytes && (!best || slot->bytes < best->bytes))
            best = slot.get();
    if (!best) {
        const qint64 size = roundedUp(bytes);
        if (m_total + m_reserved + size > m_budget)
            return std::nullopt;
        // Made while the lock is held: a new slot is rare. Its pages are faulted in by the
        // pixels written to it.
        std::unique_ptr<Slot> slot = makeSlot(size, false);
        if (!slot)
            return std::nullopt;
        m_total += slot->bytes;
        // The pointer outlives the move, since the slot itself stays on the heap.
        best = slot.get();
        m_slots.push_back(std::move(slot));
    }
    best->busy = true;
    return Lease{best->name, best->data, best->bytes};
}

bool PixelSlots::spareWanted() const
{
    QMutexLocker lock(&m_mutex);
    if (m_spareBytes == 0 || m_reserved > 0 || m_total + m_spareBytes > m_budget)
        return false;
    for (const std::unique_ptr<Slot> &slot : m_slots)
        if (!slot->busy && slot->bytes >= m_spareBytes)
            return false;
    return true;
}

void PixelSlots::release(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    for (const std::unique_ptr<Slot> &slot : m_slots)
        if (slot->name == name)
            slot->busy = false;
}

qint64 PixelSlots::totalBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_total;
}
