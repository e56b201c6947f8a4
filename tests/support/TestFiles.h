#pragma once

#include <QByteArray>
#include <QString>

// The whole file; empty when it cannot be read.
QByteArray readFile(const QString& path);
// Writes the bytes as the whole file; the test fails when it cannot be written.
void writeFile(const QString& path, const QByteArray& content);
