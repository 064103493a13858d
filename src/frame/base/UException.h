#pragma once
// The system's error type: every failure is an exception that carries a message text. Readers and
// writers re-raise with the place (file, sheet, row, column, statement) put in front of the message.
#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
    const QString &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// A file could not be opened, created, read or written.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// A text could not be converted to the value asked for.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
