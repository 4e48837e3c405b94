/*
 * Passes blocks through a ring of slots: produce() fills them on the helper thread and raises
 * m_produced, next() hands them out in the same order and raises m_consumed, which frees a slot.
 * Both counters only grow, and a counter modulo the slot count picks the slot.
 */
#include "core/spreadsheet/prefetching_part_reader.h"

#include <algorithm>

namespace core {

PrefetchingPartReader::PrefetchingPartReader(std::unique_ptr<XlsxPart> part)
    : m_part(std::move(part)),
      m_slotBytes(std::max(kMinSlotBytes, std::size_t(std::min<std::uint64_t>(m_part->declaredSize(), kSlotBytes - 1) + 1))),
      m_slots([this] {
          std::array<Slot, kSlots> slots;
          for (Slot &slot : slots)
              slot.data = std::make_unique_for_overwrite<char[]>(m_slotBytes);
          return slots;
      }()),
      m_helper([this] { produce(); })
{
}

PrefetchingPartReader::~PrefetchingPartReader()
{
    m_stop.store(true);
    m_consumed.fetch_add(kSlots); // wakes a helper waiting for a free slot
    m_consumed.notify_one();
    m_helper.join();
    // Waits for the join, as the helper uses the part until then. The count covers blocks handed
    // out, not those read ahead.
    m_part->refundBeyond(m_consumedBytes);
}

void PrefetchingPartReader::produce()
{
    for (std::uint64_t index = 0;; ++index) {
        for (std::uint64_t consumed = m_consumed.load(); index - consumed >= kSlots && !m_stop.load();
             consumed = m_consumed.load())
            m_consumed.wait(consumed);
        if (m_stop.load())
            return;
        Slot &slot = m_slots[index % kSlots];
        slot.size = m_part->read(slot.data.get(), m_slotBytes);
        m_produced.store(index + 1);
        m_produced.notify_one();
        if (slot.size <= 0)
            return;
    }
}

bool PrefetchingPartReader::next(std::string_view &block)
{
    if (m_holding) {
        m_holding = false;
        // The slot is freed only now because the caller's view pointed into it until this call.
        m_consumed.fetch_add(1);
        m_consumed.notify_one();
    }
    const std::uint64_t index = m_consumed.load();
    for (std::uint64_t produced = m_produced.load(); produced <= index; produced = m_produced.load())
        m_produced.wait(produced);
    const Slot &slot = m_slots[index % kSlots];
    if (slot.size < 0)
        return false;
    // The empty end block is not held, so m_consumed stays put and further calls report the end
    // again.
    m_holding = slot.size > 0;
    m_consumedBytes += static_cast<std::uint64_t>(slot.size);
    block = std::string_view(slot.data.get(), static_cast<std::size_t>(slot.size));
    return true;
}

} // namespace core
