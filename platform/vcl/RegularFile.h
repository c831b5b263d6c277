// Reading a deployment file whole, refusing anything at its path that is not a regular file.
#pragma once

#include <QByteArray>
#include <QString>

struct TFileBytes
{
    QByteArray Bytes;
    bool Missing = false;  // nothing at the path
    QString Error;         // why the file cannot be had, as the end of a sentence naming it; empty when read
};

// The bytes of the regular file at Path, at most MaxBytes of them. A
// directory, a FIFO or a device is refused without being read: a FIFO would
// block the program and a device may never end. A file larger than MaxBytes
// is refused as well.
TFileBytes ReadRegularFile(const QString &Path, qint64 MaxBytes);
