/*
 * Reads or writes whole files for tests: a failed read yields empty bytes, and a failed open for
 * writing fails the test through a gtest assertion.
 */
#include "TestFiles.h"

#include <QFile>
#include <gtest/gtest.h>

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}
