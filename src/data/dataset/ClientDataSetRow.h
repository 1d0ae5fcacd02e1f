#pragma once

// The rows of a client dataset, shared by its files; not part of the dataset's interface.

#include "data/dataset/ClientDataSet.h"

#include <vector>

namespace korvante::data {

enum class RowStatus { Unmodified, Modified, Inserted, Appending, Deleted };

struct ClientDataSet::Row
{
    std::vector<driver::Value> values;
    std::vector<driver::Value> original; // as read or last applied, kept once the row is modified
    RowStatus status = RowStatus::Unmodified;
    quint64 sequence = 0;
};

// A number value as a double, exact decimals included.
double numberOf(const driver::Value& value);

} // namespace korvante::data
