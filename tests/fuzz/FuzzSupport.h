#pragma once

#include "data/dataset/DataSet.h"
#include "driver/Value.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Shared by the fuzz targets: each defines LLVMFuzzerTestOneInput, which libFuzzer drives in the clang build and
// ReplayMain.cpp drives over the committed corpus in the ordinary one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace korvante::fuzz {

// A broken property ends the run the way a crash does, so that libFuzzer keeps the input that broke it.
inline void check(bool holds, const char* property, const QString& input)
{
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %s\ninput: \"%s\"\n", property, input.toUtf8().constData());
    std::abort();
}

inline QString utf8(const std::uint8_t* data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A dataset of one row held in memory, for the fields whose parsing and filtering the targets try.
class RowDataSet : public data::DataSet
{
public:
    RowDataSet() : DataSet(QStringLiteral("Fuzz")) {}

    std::vector<driver::Value> row;

    void Open() override { active_ = true; }
    void Close() override { active_ = false; }
    void First() override {}
    void Next() override {}
    bool Eof() const override { return true; }
    bool IsEmpty() const override { return false; }
    int RecordCount() override { return 1; }

    const driver::Value& fieldValue(const data::Field& field) const override
    {
        static const driver::Value null;
        return size_t(field.Index()) < row.size() ? row[size_t(field.Index())] : null;
    }
    void setFieldValue(data::Field& field, driver::Value value) override
    {
        if (row.size() <= size_t(field.Index()))
            row.resize(size_t(field.Index()) + 1);
        row[size_t(field.Index())] = std::move(value);
    }
};

} // namespace korvante::fuzz
