#pragma once

// The rows of a client dataset, shared by its files; not part of the dataset's interface.

#include "data/dataset/ClientDataSet.h"

#include <memory>
#include <vector>

namespace korvante::data {

enum class RowStatus : quint8 { Unmodified, Modified, Inserted, Appending, Deleted };

// Rows are many: one allocation for the row and one for its values, and nothing for what only a modified row
// keeps.
struct ClientDataSet::Row
{
    std::vector<driver::Value> values;
    std::unique_ptr<std::vector<driver::Value>> original; // as read or last applied, kept once the row is modified
    quint64 sequence = 0;
    RowStatus status = RowStatus::Unmodified;
};

// A number value as a double, exact decimals included.
double numberOf(const driver::Value& value);

} // namespace korvante::data
