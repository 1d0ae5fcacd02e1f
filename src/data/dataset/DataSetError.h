#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace korvante::data {

// Every refusal of the dataset layer: a Portuguese text the callers show as it stands.
class DataSetError : public std::runtime_error
{
public:
    explicit DataSetError(const QString& message)
        : std::runtime_error(message.toUtf8().toStdString()), message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace korvante::data
