/*
 * Owns one uninitialised block that comes either from an anonymous mmap or from operator new.
 * m_mapped records which, and release() frees the block the matching way. The moves hand over
 * pointer, size and kind and leave the source empty, so its destructor frees nothing.
 */
#include "LargeBlock.h"

#include <cstdint>
#include <new>
#include <utility>

#include <sys/mman.h>

LargeBlock::LargeBlock(std::size_t bytes)
    : m_size(bytes)
{
    if (bytes >= HugePage) {
        // Whole huge pages, at a huge page's boundary: map one page more and
        // give back what lies outside the aligned range.
        m_size = (bytes + HugePage - 1) / HugePage * HugePage;
        const std::size_t mapped = m_size + HugePage;
        void *p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            const auto start = reinterpret_cast<std::uintptr_t>(p);
            // For example, a mapping that starts 1 MiB past a boundary is aligned up by 1 MiB.
            // That leading MiB is unmapped, and so is the one MiB beyond aligned + m_size.
            const std::uintptr_t aligned = (start + HugePage - 1) / HugePage * HugePage;
            if (aligned > start)
                munmap(p, aligned - start);
            const std::uintptr_t end = start + mapped;
            if (end > aligned + m_size)
                munmap(reinterpret_cast<void *>(aligned + m_size), end - (aligned + m_size));
            m_data = reinterpret_cast<void *>(aligned);
            m_mapped = true;
            // Only advice: where huge pages are off, the block works as any.
            madvise(m_data, m_size, MADV_HUGEPAGE);
            return;
        }
    }
    // This path serves blocks below HugePage and any block whose mmap failed. After a failed mmap,
    // m_size stays rounded up and the heap block is that large.
    m_data = ::operator new(m_size);
}

LargeBlock::~LargeBlock()
{
    release();
}

LargeBlock::LargeBlock(LargeBlock &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_mapped(std::exchange(other.m_mapped, false))
{
}

LargeBlock &LargeBlock::operator=(LargeBlock &&other) noexcept
{
    if (this != &other) {
        // The block held so far is freed first, so assigning over a live block does not leak it.
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, false);
    }
    return *this;
}

void LargeBlock::release()
{
    if (!m_data)
        return;
    if (m_mapped)
        munmap(m_data, m_size);
    else
        ::operator delete(m_data);
    m_data = nullptr;
}
