#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh program folder for one test, removed afterwards.
class TestProgramFolder {
public:
    TestProgramFolder();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};
