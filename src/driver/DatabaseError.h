#pragma once

#include <QString>
#include <stdexcept>

namespace korvante::driver {

// Every failure of the client library or the server, with Firebird's own message text.
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString& message, int sqlCode = 0);
    const QString& message() const { return message_; }
    int sqlCode() const { return sqlCode_; }

private:
    QString message_;
    int sqlCode_;
};

} // namespace korvante::driver
