#pragma once
// Where the XML tokenizer takes its bytes from: a package part, a file or bytes in memory.
#include <QByteArray>
#include <QString>
#include <cstdint>

class QIODevice;

class TXpSource {
public:
    virtual ~TXpSource() = default;
    // Up to maxBytes bytes; 0 at the end. Damage raises Exception.
    virtual std::int64_t ReadBytes(char *buffer, std::int64_t maxBytes) = 0;
    // The name errors are reported under (a part name or a file name).
    virtual const QString &Name() const = 0;
};

class TXpMemorySource : public TXpSource {
public:
    explicit TXpMemorySource(QByteArray bytes, QString name = QString()) : FBytes(std::move(bytes)), FName(std::move(name)) {}
    std::int64_t ReadBytes(char *buffer, std::int64_t maxBytes) override;
    const QString &Name() const override { return FName; }

private:
    QByteArray FBytes;
    QString FName;
    qsizetype FPosition = 0;
};

class TXpDeviceSource : public TXpSource {
public:
    explicit TXpDeviceSource(QIODevice &device, QString name = QString()) : FDevice(device), FName(std::move(name)) {}
    std::int64_t ReadBytes(char *buffer, std::int64_t maxBytes) override;
    const QString &Name() const override { return FName; }

private:
    QIODevice &FDevice;
    QString FName;
};
