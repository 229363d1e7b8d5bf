#pragma once

#include <cstddef>

// Memory for a large structure filled in one go and kept (the record
// tree's nodes and names at login). Blocks of 2 MiB or more come straight
// from the kernel, aligned and advised for huge pages, so that filling them
// costs one page fault per 2 MiB instead of one per 4 KiB; with 100,000
// examinations the 4 KiB faults were a third of the login's work. Smaller
// blocks come from the heap. The memory is not initialised.
class LargeBlock
{
public:
    static constexpr std::size_t HugePage = std::size_t(2) << 20;

    LargeBlock() = default;
    explicit LargeBlock(std::size_t bytes);
    ~LargeBlock();
    LargeBlock(LargeBlock &&other) noexcept;
    LargeBlock &operator=(LargeBlock &&other) noexcept;
    LargeBlock(const LargeBlock &) = delete;
    LargeBlock &operator=(const LargeBlock &) = delete;

    void *data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    void release();

    void *m_data = nullptr;
    std::size_t m_size = 0;
    bool m_mapped = false;
};
