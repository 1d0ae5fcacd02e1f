/*
 * Relays the events of one linked dataset to the listeners subscribed here, holding a single
 * subscription on that dataset. SetDataSet swaps that subscription and announces ActiveChanged. A
 * Destroyed event from the dataset drops the link without unsubscribing from it. Destroying the
 * source unsubscribes and sends Destroyed to its listeners.
 */
#include "data/dataset/DataSource.h"

namespace korvante::data {

DataSource::DataSource(QString name, ClientDataSet* dataSet) : name_(std::move(name))
{
    SetDataSet(dataSet);
}

DataSource::~DataSource()
{
    if (dataSet_)
        dataSet_->Unsubscribe(subscription_);
    forward(DataEvent::Destroyed, nullptr);
}

void DataSource::SetDataSet(ClientDataSet* dataSet)
{
    // Linking the same dataset again does nothing, so no second subscription or ActiveChanged
    // arises.
    if (dataSet == dataSet_)
        return;
    if (dataSet_)
        dataSet_->Unsubscribe(subscription_);
    dataSet_ = dataSet;
    subscription_ = 0;
    if (dataSet_) {
        subscription_ = dataSet_->Subscribe([this](DataEvent event, const Field* field) {
            if (event == DataEvent::Destroyed) {
                dataSet_ = nullptr;
                subscription_ = 0;
                forward(DataEvent::ActiveChanged, nullptr);
                return;
            }
            forward(event, field);
        });
    }
    forward(DataEvent::ActiveChanged, nullptr);
}

int DataSource::Subscribe(DataEventListener listener)
{
    return listeners_.add(std::move(listener));
}

void DataSource::Unsubscribe(int id)
{
    listeners_.remove(id);
}

void DataSource::forward(DataEvent event, const Field* field)
{
    listeners_.notify(event, field);
}
} // namespace korvante::data
