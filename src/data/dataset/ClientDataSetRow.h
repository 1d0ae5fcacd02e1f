#pragma once

// The rows of a client dataset, shared by its files; not part of the dataset's interface.

#include "data/dataset/ClientDataSet.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

namespace korvante::data {

enum class RowStatus : quint8 { Unmodified, Modified, Inserted, Appending, Deleted };

// Rows are many: one allocation holds a row and its values, and only a modified row keeps its original ones.
struct ClientDataSet::Row
{
    // A row of null values.
    static std::unique_ptr<Row> make(size_t count);
    ~Row();
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;
    static void operator delete(void* row) { ::operator delete(row); }

    std::span<driver::Value> values() { return {reinterpret_cast<driver::Value*>(this + 1), count}; }
    std::span<const driver::Value> values() const { return {reinterpret_cast<const driver::Value*>(this + 1), count}; }
    void setValues(std::span<const driver::Value> from) { std::copy(from.begin(), from.end(), values().begin()); }

    std::unique_ptr<std::vector<driver::Value>> original; // as read or last applied, kept once the row is modified
    quint64 sequence = 0;
    quint32 count = 0;
    RowStatus status = RowStatus::Unmodified;

private:
    explicit Row(quint32 size) : count(size) {}
};

static_assert(sizeof(ClientDataSet::Row) % alignof(driver::Value) == 0);

// A number value as a double, exact decimals included.
double numberOf(const driver::Value& value);

} // namespace korvante::data
