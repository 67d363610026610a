#pragma once

#include <QByteArray>

// A small MP3 file's bytes without a tag: eight MPEG-1 Layer III frames.
inline QByteArray untaggedMp3()
{
    QByteArray frames;
    for (int i = 0; i < 8; ++i) {
        QByteArray frame(417, char(i + 1));
        frame[0] = char(0xFF);
        frame[1] = char(0xFB);
        frame[2] = char(0x90);
        frame[3] = char(0x00);
        frames += frame;
    }
    return frames;
}
