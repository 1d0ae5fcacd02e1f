#pragma once

#include "data/dataset/ClientDataSet.h"

#include <QString>

namespace korvante::data {

// Links a client dataset to data-aware controls.
class DataSource
{
public:
    explicit DataSource(QString name, ClientDataSet* dataSet = nullptr);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    const QString& Name() const { return name_; }
    ClientDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(ClientDataSet* dataSet);
    // Whether typing into a control puts the dataset into editing.
    bool AutoEdit() const { return autoEdit_; }
    void SetAutoEdit(bool autoEdit) { autoEdit_ = autoEdit; }

    // The events of the linked dataset, and ActiveChanged when another dataset is linked.
    int Subscribe(DataEventListener listener);
    void Unsubscribe(int id);

private:
    void forward(DataEvent event, const Field* field);

    QString name_;
    ClientDataSet* dataSet_ = nullptr;
    int subscription_ = 0;
    bool autoEdit_ = true;
    DataEventListeners listeners_;
};

} // namespace korvante::data
