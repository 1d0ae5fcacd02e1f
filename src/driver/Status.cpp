/*
 * Turns a failed client-library call's status into a DatabaseError carrying the server's text, its
 * SQL code and its engine error code.
 */
#include "driver/Status.h"

namespace korvante::driver {

DatabaseError::DatabaseError(const QString& message, int sqlCode, long errorCode)
    : std::runtime_error(message.toStdString()), message_(message), sqlCode_(sqlCode), errorCode_(errorCode)
{
}

namespace detail {

void throwStatus(const ClientLibrary& library, const Firebird::FbException& error)
{
    const ISC_STATUS* vector = error.getStatus()->getErrors();
    // The engine code is read only when the vector starts with a GDS argument; otherwise it is 0.
    const long code = vector && vector[0] == isc_arg_gds ? long(vector[1]) : 0;
    throw DatabaseError(library.formatStatus(error.getStatus()), library.sqlCode(error.getStatus()), code);
}

} // namespace detail

} // namespace korvante::driver
