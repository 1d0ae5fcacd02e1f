#pragma once

#include <QString>
#include <stdexcept>

namespace korvante::driver {

// Every failure of the client library or the server, with Firebird's own message text.
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString& message, int sqlCode = 0, long errorCode = 0);
    const QString& message() const { return message_; }
    int sqlCode() const { return sqlCode_; }
    // Firebird's code of the first error in the status (0 when the error is the program's own).
    long errorCode() const { return errorCode_; }

    // A lock another transaction holds, refused at once under no wait.
    static constexpr long LockConflict = 335544345;

private:
    QString message_;
    int sqlCode_;
    long errorCode_;
};

} // namespace korvante::driver
