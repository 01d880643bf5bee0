#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSerialPort;

namespace qx::pos {

// One serial line as the devices use it: opened once with 8 data bits,
// 1 stop bit, no parity and no flow control; written whole; read as it comes.
class SerialLink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool open(const QString &devicePath, qint32 baudRate) = 0;
    virtual bool isOpen() const = 0;
    // False when the line is closed or took fewer bytes than given.
    virtual bool write(const QByteArray &bytes) = 0;
    virtual QString errorString() const = 0;

signals:
    void received(const QByteArray &bytes);
};

using SerialLinkFactory = std::function<std::unique_ptr<SerialLink>()>;

// The real line, over QSerialPort.
class QtSerialLink final : public SerialLink {
    Q_OBJECT
public:
    static constexpr qint64 BufferSize = 8192;

    explicit QtSerialLink(QObject *parent = nullptr);
    ~QtSerialLink() override;

    bool open(const QString &devicePath, qint32 baudRate) override;
    bool isOpen() const override;
    bool write(const QByteArray &bytes) override;
    QString errorString() const override;

private:
    std::unique_ptr<QSerialPort> m_port;
};

SerialLinkFactory qtSerialLinkFactory();

} // namespace qx::pos
