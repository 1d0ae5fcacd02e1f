#include "driver/Status.h"

namespace korvante::driver {

DatabaseError::DatabaseError(const QString& message, int sqlCode)
    : std::runtime_error(message.toStdString()), message_(message), sqlCode_(sqlCode)
{
}

namespace detail {

void throwStatus(const ClientLibrary& library, const Firebird::FbException& error)
{
    throw DatabaseError(library.formatStatus(error.getStatus()), library.sqlCode(error.getStatus()));
}

} // namespace detail

} // namespace korvante::driver
