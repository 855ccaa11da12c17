#pragma once

#include <QByteArray>
#include <QDataStream>

// A take recorded earlier: a complete WAV file whose sound is made of seed's bytes, so that
// no two earlier takes are alike.
inline QByteArray EarlierTake(char seed, int soundBytes = 400) {
    const QByteArray sound(soundBytes, seed);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(38 + sound.size());
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(18) << quint16(1) << quint16(1) << quint32(44100) << quint32(88200) << quint16(2)
        << quint16(16) << quint16(0);
    out.writeRawData("data", 4);
    out << quint32(sound.size());
    out.writeRawData(sound.constData(), sound.size());
    return bytes;
}
