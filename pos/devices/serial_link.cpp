/*
 * Wraps a QSerialPort behind the SerialLink interface. The constructor caps the read buffer and
 * forwards each readyRead batch as one received signal. open sets the line to 8N1 with no flow
 * control, and write reports success only when the port accepted every byte.
 */
#include "serial_link.h"

#include <QSerialPort>

namespace qx::pos {

QtSerialLink::QtSerialLink(QObject *parent)
    : SerialLink(parent)
    , m_port(std::make_unique<QSerialPort>())
{
    m_port->setReadBufferSize(BufferSize);
    connect(m_port.get(), &QSerialPort::readyRead, this, [this] { emit received(m_port->readAll()); });
}

QtSerialLink::~QtSerialLink() = default;

bool QtSerialLink::open(const QString &devicePath, qint32 baudRate)
{
    m_port->setPortName(devicePath);
    if (!m_port->open(QIODevice::ReadWrite))
        return false;
    // Settings are applied only after the port opens, and the chain stops at the first setter that
    // fails.
    const bool configured = m_port->setBaudRate(baudRate) && m_port->setDataBits(QSerialPort::Data8)
        && m_port->setStopBits(QSerialPort::OneStop) && m_port->setParity(QSerialPort::NoParity)
        && m_port->setFlowControl(QSerialPort::NoFlowControl);
    // A port that opened but could not be configured is closed again, so open never returns false
    // with the port left open.
    if (!configured)
        m_port->close();
    return configured;
}

bool QtSerialLink::isOpen() const
{
    return m_port->isOpen();
}

bool QtSerialLink::write(const QByteArray &bytes)
{
    if (!m_port->isOpen())
        return false;
    return m_port->write(bytes) == bytes.size();
}

QString QtSerialLink::errorString() const
{
    return m_port->errorString();
}

SerialLinkFactory qtSerialLinkFactory()
{
    return [] { return std::make_unique<QtSerialLink>(); };
}

} // namespace qx::pos
