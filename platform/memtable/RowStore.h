#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

// The rows of a memory table in blocks of a fixed size. A growing table never copies its rows into
// a larger buffer (old and new buffers alive at once), and the blocks are small enough to come from
// the heap rather than from mappings of their own: the blocks a table gives back are taken again by
// the next fill of the same size, where large buffers would each be mapped anew.
template <class Row>
class RowStore {
public:
    static constexpr std::size_t kBlockBytes = std::size_t{64} * 1024;
    static constexpr std::size_t kRowsPerBlock = sizeof(Row) >= kBlockBytes ? 1 : kBlockBytes / sizeof(Row);

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Row;
        using difference_type = std::ptrdiff_t;
        using pointer = const Row *;
        using reference = const Row &;

        const_iterator() = default;
        const_iterator(const RowStore *store, std::size_t at) : m_store(store), m_at(at) {}
        reference operator*() const { return (*m_store)[m_at]; }
        pointer operator->() const { return &(*m_store)[m_at]; }
        const_iterator &operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++m_at;
            return was;
        }
        bool operator==(const const_iterator &other) const { return m_at == other.m_at; }

    private:
        const RowStore *m_store = nullptr;
        std::size_t m_at = 0;
    };

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    Row &operator[](std::size_t i) { return m_blocks[i / kRowsPerBlock][i % kRowsPerBlock]; }
    const Row &operator[](std::size_t i) const { return m_blocks[i / kRowsPerBlock][i % kRowsPerBlock]; }
    Row &back() { return (*this)[m_size - 1]; }

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

    void push_back(Row row)
    {
        if (m_size == m_blocks.size() * kRowsPerBlock)
            m_blocks.push_back(std::make_unique<Row[]>(kRowsPerBlock));
        (*this)[m_size] = std::move(row);
        ++m_size;
    }

    // Removes the row at i; the rows after it move up by one.
    void erase(std::size_t i)
    {
        for (std::size_t at = i; at + 1 < m_size; ++at)
            (*this)[at] = std::move((*this)[at + 1]);
        (*this)[m_size - 1] = Row();
        --m_size;
        if (m_size <= (m_blocks.size() - 1) * kRowsPerBlock)
            m_blocks.pop_back();
    }

    // Empties the store and gives every block back.
    void clear()
    {
        std::vector<std::unique_ptr<Row[]>>().swap(m_blocks);
        m_size = 0;
    }

    std::vector<Row> toVector() const { return std::vector<Row>(begin(), end()); }

private:
    std::vector<std::unique_ptr<Row[]>> m_blocks;
    std::size_t m_size = 0;
};

} // namespace platform
