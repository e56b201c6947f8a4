// Feeds arbitrary bytes to the standard parts list as its MASTER.DBF: reading, searching and
// changing it must either work or throw RuntimeError, and must end soon.

#include "catalogue/MasterPartsList.h"
#include "core/RuntimeError.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("MASTER.DBF"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    MasterPartsList list(path);
    try {
        list.FieldWidth();
        const QStringList names = list.Names();
        if (!names.isEmpty())
            list.Contains(names.first());
        list.Add(QStringLiteral("Tow Bar"));
        list.Rename(QStringLiteral("Tow Bar"), QStringLiteral("Tow Bar Heavy Duty"));
        list.Remove(QStringLiteral("Tow Bar Heavy Duty"));
        list.Names();
    } catch (const RuntimeError&) {
    }
    return 0;
}
