#pragma once

#include "data/dataset/DataSetError.h"
#include "data/dataset/Field.h"

#include <QString>
#include <memory>
#include <vector>

namespace korvante::data {

// What every dataset offers: a name, its fields, opening and closing, and moving forward through its rows.
class DataSet : public FieldOwner
{
public:
    explicit DataSet(QString name);
    ~DataSet() override;
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    const QString& Name() const { return name_; }
    void SetName(const QString& name) { name_ = name; }
    const QString& ownerName() const override { return name_; }

    virtual void Open() = 0;
    virtual void Close() = 0;
    bool Active() const { return active_; }
    void SetActive(bool active);

    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    virtual bool IsEmpty() const = 0;
    virtual int RecordCount() = 0;

    // Compared ignoring case; FieldByName throws DataSetError when there is no such field.
    Field& FieldByName(const QString& name) const;
    Field* FindField(const QString& name) const;
    Field& Fields(int index) const;
    int FieldCount() const { return int(fields_.size()); }

    // Fields defined before opening stay for the life of the dataset (as designed fields do): opening then
    // takes their values from the columns of the same names and ignores other columns. Without them the
    // fields follow the columns of each opening.
    Field& AddField(const QString& name, FieldType type, int size = 0, int scale = 0);
    bool HasPersistentFields() const { return persistent_; }

protected:
    void checkActive() const;
    [[noreturn]] void fail(const QString& message) const;

    // Builds (or maps) the fields for the columns of a result; returns, per field, its column's position.
    std::vector<int> bindFields(const std::vector<driver::Column>& columns);

    std::vector<std::unique_ptr<Field>> fields_;
    bool active_ = false;

private:
    QString name_;
    bool persistent_ = false;
};

} // namespace korvante::data
