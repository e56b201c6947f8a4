/*
 * Reads and edits a dBASE table of standard part names, one name per record in its DESC field,
 * through the shapelib DBF calls. Every operation opens the table anew through Table, which first
 * checks the file's header against its size, then opens it with an error hook, then finds DESC. It
 * closes the table when the operation ends. Rename and Remove find their rows with a read-only
 * open that is closed before the writable one starts. Create writes a fresh table in a temporary
 * folder and copies it into place. DeliveredFile pairs the file name with a creator that uses
 * StandardNames.
 */
#include "catalogue/MasterPartsList.h"

#include "core/RuntimeError.h"
#include "database/EngineError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <shapefil.h>

namespace {

const QString kField = QStringLiteral("DESC");

// The library takes a char path, so the path gets native separators and the file system's
// encoding.
QByteArray encoded(const QString& path) {
    return QFile::encodeName(QDir::toNativeSeparators(path));
}

constexpr qint64 kHeaderSize = 32;
constexpr qint64 kFieldDescriptorSize = 32;

// Every damage report carries kCorrupt and names the file and the reason.
RuntimeError damaged(const QString& path, const QString& why) {
    return RuntimeError(EngineError::kCorrupt,
                        QStringLiteral("The standard parts list '%1' is damaged: %2. Restore it "
                                       "from a backup.")
                            .arg(QDir::toNativeSeparators(path), why));
}

// Takes size bytes starting at at, with the last byte most significant. For example, bytes 0x10
// 0x27 with size 2 give 0x2710, which is 10000. The caller must make sure at + size is within the
// bytes.
quint32 littleEndian(const QByteArray& bytes, int at, int size) {
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | quint8(bytes.at(at + i));
    return value;
}

// Checks the header against the file before the library trusts it: the records it names must
// all be there and its fields must fit in a record.
void checkHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return; // the library reports the missing file
    const qint64 size = file.size();
    const QByteArray header = file.read(kHeaderSize);
    if (header.size() < kHeaderSize)
        throw damaged(path, QStringLiteral("it is too short to be a dBASE table"));
    // The dBASE header holds the record count at byte 4 (32 bits), the header length at byte 8 and
    // the record length at byte 10 (16 bits each). These reads are in range because the header was
    // found to be 32 bytes.
    const qint64 records = littleEndian(header, 4, 4);
    const qint64 headerLength = littleEndian(header, 8, 2);
    const qint64 recordLength = littleEndian(header, 10, 2);
    // The header must leave room for at least one field descriptor and must not run past the
    // file's end. A record needs the deleted flag plus at least one byte.
    if (headerLength < kHeaderSize + kFieldDescriptorSize || recordLength < 2 ||
        headerLength > size)
        throw damaged(path, QStringLiteral("its header is not that of a dBASE table"));
    // This may read fewer bytes than asked. The loop below stops before any descriptor that is not
    // whole.
    const QByteArray fields = file.read(headerLength - kHeaderSize);
    qint64 width = 1; // the deleted flag
    // Each 32-byte descriptor keeps its type at byte 11, its length at byte 16 and a second byte
    // at 17, which for character fields is added as the length's high byte. The loop stops at the
    // 0x0D terminator. For example, a C field with bytes 44 and 1 is 300 wide.
    for (qint64 at = 0; at + kFieldDescriptorSize <= fields.size() && fields.at(at) != '\x0D';
         at += kFieldDescriptorSize)
        width += quint8(fields.at(at + 16)) +
                 (fields.at(at + 11) == 'C' ? 256 * quint8(fields.at(at + 17)) : 0);
    if (width > recordLength)
        throw damaged(path, QStringLiteral("its fields do not fit in its records"));
    // Only whole records after the header count, so a partial last record or an end-of-file byte
    // is ignored. For example, with a 1000-byte file, a 97-byte header and 51-byte records, 903 /
    // 51 gives 17 records. A header naming 18 is then damaged, while more records than named pass.
    const qint64 present = (size - headerLength) / recordLength;
    if (present < records)
        throw damaged(path, QStringLiteral("it holds %1 of the %2 records its header names")
                                .arg(present)
                                .arg(records));
}

// The library's own complaints; a table that raises one is damaged.
QString g_libraryError;

// Only the first message is kept until the next Table clears it. A read after a kept error
// therefore also throws.
void keepLibraryError(const char* message) {
    if (g_libraryError.isEmpty())
        g_libraryError = QString::fromLocal8Bit(message);
}

// An open table with its DESC field; closed when it goes out of scope.
class Table {
public:
    // The header check runs before the library sees the file, and the error is cleared just before
    // opening. That way a message after the open belongs to this table.
    Table(const QString& path, bool writable) : m_path(path) {
        checkHeader(path);
        SAHooks hooks;
        SASetupDefaultHooks(&hooks);
        hooks.Error = keepLibraryError;
        g_libraryError.clear();
        m_handle = DBFOpenLL(encoded(path).constData(), writable ? "rb+" : "rb", &hooks);
        // A failed open counts as damage only when the library complained and the file exists. Any
        // other failure is reported as a missing file.
        if (!m_handle && !g_libraryError.isEmpty() && QFile::exists(path))
            throw damaged(path, g_libraryError);
        if (!m_handle)
            throw RuntimeError(EngineError::kFileNotFound,
                               QStringLiteral("Could not open the standard parts list '%1'.")
                                   .arg(QDir::toNativeSeparators(path)));
        // The constructor throws here, so the destructor will not run. The handle must therefore
        // be closed before throwing.
        m_field = DBFGetFieldIndex(m_handle, kField.toLatin1().constData());
        if (m_field < 0) {
            DBFClose(m_handle);
            throw RuntimeError(EngineError::kItemNotFound,
                               QStringLiteral("The standard parts list '%1' has no field DESC.")
                                   .arg(QDir::toNativeSeparators(path)));
        }
    }
    // Once constructed, the handle is always open, so closing it here is unconditional.
    ~Table() { DBFClose(m_handle); }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    int rows() const { return DBFGetRecordCount(m_handle); }
    int width() const {
        int width = 0;
        DBFGetFieldInfo(m_handle, m_field, nullptr, &width, nullptr);
        return width;
    }
    bool isDeleted(int row) const { return DBFIsRecordDeleted(m_handle, row); }
    // dBASE pads character fields with spaces, so trailing spaces are dropped. A library complaint
    // during the read turns into a damage report.
    QString read(int row) const {
        const char* text = DBFReadStringAttribute(m_handle, row, m_field);
        if (!g_libraryError.isEmpty())
            throw damaged(m_path, g_libraryError);
        QString value = text ? QString::fromLatin1(text) : QString();
        while (value.endsWith(QLatin1Char(' ')))
            value.chop(1);
        return value;
    }
    // The value is cut to the field's width before the Latin-1 conversion. For example, a
    // 50-character name in a 40-wide field keeps its first 40.
    void write(int row, const QString& value) {
        const QByteArray bytes = value.left(width()).toLatin1();
        if (!DBFWriteStringAttribute(m_handle, row, m_field, bytes.constData()))
            throw RuntimeError(EngineError::kGeneral,
                               QStringLiteral("Could not write to the standard parts list."));
    }
    // The record is only marked. It keeps its row and is skipped wherever isDeleted is checked.
    void remove(int row) {
        if (!DBFMarkRecordDeleted(m_handle, row, 1))
            throw RuntimeError(EngineError::kGeneral,
                               QStringLiteral("Could not delete from the standard parts list."));
    }

private:
    QString m_path;
    DBFHandle m_handle = nullptr;
    int m_field = -1;
};

} // namespace

MasterPartsList::MasterPartsList() : MasterPartsList(ProgramFolder::filePath(kFileName)) {}

MasterPartsList::MasterPartsList(const QString& path) : m_path(path) {}

// The table is opened only to read the DESC width, and it is closed again before returning.
int MasterPartsList::FieldWidth() const {
    return Table(m_path, false).width();
}

// Deleted and blank records are left out. The stable sort keeps file order among names that differ
// only in case, and unique then keeps the first of each run. For example, "bonnet" at row 3 and
// "Bonnet" at row 9 give only "bonnet".
QStringList MasterPartsList::Names() const {
    Table table(m_path, false);
    QStringList names;
    for (int row = 0; row < table.rows(); ++row) {
        if (table.isDeleted(row))
            continue;
        const QString name = table.read(row);
        if (!name.trimmed().isEmpty())
            names.append(name);
    }
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    auto same = [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    };
    names.erase(std::unique(names.begin(), names.end(), same), names.end());
    return names;
}

// This scans the whole table through rowsOf and stops at nothing sooner.
bool MasterPartsList::Contains(const QString& name) const {
    return !rowsOf(name).isEmpty();
}

// Names match when equal ignoring case, after the stored value's trailing spaces are dropped.
// Deleted records never match.
QList<int> MasterPartsList::rowsOf(const QString& name) const {
    Table table(m_path, false);
    QList<int> rows;
    for (int row = 0; row < table.rows(); ++row) {
        if (!table.isDeleted(row) && table.read(row).compare(name, Qt::CaseInsensitive) == 0)
            rows.append(row);
    }
    return rows;
}

// Writing at the row count makes the library append a new record. Repeats are not checked here;
// Names merges those that differ only in case.
void MasterPartsList::Add(const QString& name) {
    Table table(m_path, true);
    table.write(table.rows(), name);
}

// rowsOf's read-only table is closed before the writable one opens. Every matching row gets the
// new name, cut to the field's width. The result is false when no row matched, in which case
// nothing was written.
bool MasterPartsList::Rename(const QString& from, const QString& to) {
    const QList<int> rows = rowsOf(from);
    Table table(m_path, true);
    for (int row : rows)
        table.write(row, to);
    return !rows.isEmpty();
}

// Every record matching the name is marked deleted. The result is false when none matched.
bool MasterPartsList::Remove(const QString& name) {
    const QList<int> rows = rowsOf(name);
    Table table(m_path, true);
    for (int row : rows)
        table.remove(row);
    return !rows.isEmpty();
}

// error must point to a string whenever a step fails, because it is written through without a
// check.
bool MasterPartsList::Create(const QString& path, const QStringList& names, QString* error) {
    // The library names the file itself (".dbf"); it is written aside and copied into place.
    QTemporaryDir folder;
    // The temporary folder and the file made in it are removed when folder goes out of scope,
    // which is after the copy.
    if (!folder.isValid()) {
        *error = QStringLiteral("No temporary folder for the standard parts list.");
        return false;
    }
    const QString made = folder.filePath(QStringLiteral("MASTER.dbf"));
    DBFHandle handle = DBFCreate(encoded(made).constData());
    if (!handle) {
        *error = QStringLiteral("Could not create the standard parts list.");
        return false;
    }
    // The table gets one character field of kDescWidth, and each name is cut to that width. Row by
    // row, each write at the current count appends a record, and the first failed write stops the
    // rest.
    bool written = DBFAddField(handle, kField.toLatin1().constData(), FTString, kDescWidth, 0) >= 0;
    for (int row = 0; written && row < names.size(); ++row)
        written = DBFWriteStringAttribute(handle, row, 0,
                                          names[row].left(kDescWidth).toLatin1().constData());
    // The table is closed before copying so that its header and records are complete on disk.
    DBFClose(handle);
    if (!written) {
        *error = QStringLiteral("Could not write the standard parts list.");
        return false;
    }
    // QFile::copy does not overwrite an existing file, so any old file at the path is removed
    // first.
    QFile::remove(path);
    if (!QFile::copy(made, path)) {
        *error = QStringLiteral("Could not write '%1'.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    // The copy is made readable by all and writable by its owner.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                               QFile::ReadOther);
    return true;
}

// The creator writes the standard names to whatever path it is given and reports failures through
// error.
ProgramFolder::DeliveredFile MasterPartsList::DeliveredFile() {
    return {kFileName, [](const QString& path, QString* error) {
                return Create(path, StandardNames(), error);
            }};
}

// Create writes these names in this order, one record each.
QStringList MasterPartsList::StandardNames() {
    return {
        QStringLiteral("A Pillar"),
        QStringLiteral("Aerial"),
        QStringLiteral("Air Conditioning Condenser"),
        QStringLiteral("B Pillar"),
        QStringLiteral("Badge"),
        QStringLiteral("Bonnet"),
        QStringLiteral("Bonnet Catch"),
        QStringLiteral("Bonnet Hinge"),
        QStringLiteral("Bonnet Insulator"),
        QStringLiteral("Bonnet Release Cable"),
        QStringLiteral("Boot Floor"),
        QStringLiteral("Boot Lid"),
        QStringLiteral("Boot Lid Hinge"),
        QStringLiteral("Boot Lock"),
        QStringLiteral("Boot Seal"),
        QStringLiteral("Bumper Bar Reinforcement Front"),
        QStringLiteral("Bumper Bar Reinforcement Rear"),
        QStringLiteral("C Pillar"),
        QStringLiteral("Centre Console"),
        QStringLiteral("Chassis Rail Front Left"),
        QStringLiteral("Chassis Rail Front Right"),
        QStringLiteral("Cowl Panel"),
        QStringLiteral("Dash Panel"),
        QStringLiteral("Door Handle Front Left"),
        QStringLiteral("Door Handle Front Right"),
        QStringLiteral("Door Handle Rear Left"),
        QStringLiteral("Door Handle Rear Right"),
        QStringLiteral("Door Mirror Left"),
        QStringLiteral("Door Mirror Right"),
        QStringLiteral("Door Moulding Front Left"),
        QStringLiteral("Door Moulding Front Right"),
        QStringLiteral("Door Moulding Rear Left"),
        QStringLiteral("Door Moulding Rear Right"),
        QStringLiteral("Door Seal"),
        QStringLiteral("Door Shell Front Left"),
        QStringLiteral("Door Shell Front Right"),
        QStringLiteral("Door Shell Rear Left"),
        QStringLiteral("Door Shell Rear Right"),
        QStringLiteral("Door Skin Front Left"),
        QStringLiteral("Door Skin Front Right"),
        QStringLiteral("Door Skin Rear Left"),
        QStringLiteral("Door Skin Rear Right"),
        QStringLiteral("Door Trim Front Left"),
        QStringLiteral("Door Trim Front Right"),
        QStringLiteral("Fog Lamp Left"),
        QStringLiteral("Fog Lamp Right"),
        QStringLiteral("Front Bumper Bar"),
        QStringLiteral("Front Bumper Bar Cover"),
        QStringLiteral("Front Bumper Bar Mounting Bracket"),
        QStringLiteral("Front Panel"),
        QStringLiteral("Front Spoiler"),
        QStringLiteral("Fuel Filler Door"),
        QStringLiteral("Grille"),
        QStringLiteral("Guard Front Left"),
        QStringLiteral("Guard Front Right"),
        QStringLiteral("Guard Liner Front Left"),
        QStringLiteral("Guard Liner Front Right"),
        QStringLiteral("Guard Moulding Front Left"),
        QStringLiteral("Guard Moulding Front Right"),
        QStringLiteral("Headlamp Left"),
        QStringLiteral("Headlamp Right"),
        QStringLiteral("Headlamp Surround Left"),
        QStringLiteral("Headlamp Surround Right"),
        QStringLiteral("Headlining"),
        QStringLiteral("Indicator Lamp Front Left"),
        QStringLiteral("Indicator Lamp Front Right"),
        QStringLiteral("Inner Guard Front Left"),
        QStringLiteral("Inner Guard Front Right"),
        QStringLiteral("Licence Plate Lamp"),
        QStringLiteral("Number Plate Bracket"),
        QStringLiteral("Quarter Glass Left"),
        QStringLiteral("Quarter Glass Right"),
        QStringLiteral("Quarter Panel Left"),
        QStringLiteral("Quarter Panel Right"),
        QStringLiteral("Radiator"),
        QStringLiteral("Radiator Support Panel"),
        QStringLiteral("Rear Bumper Bar"),
        QStringLiteral("Rear Bumper Bar Cover"),
        QStringLiteral("Rear Bumper Bar Mounting Bracket"),
        QStringLiteral("Rear Panel"),
        QStringLiteral("Rear Spoiler"),
        QStringLiteral("Rear Window"),
        QStringLiteral("Roof Panel"),
        QStringLiteral("Roof Rack"),
        QStringLiteral("Seat Belt Front Left"),
        QStringLiteral("Seat Belt Front Right"),
        QStringLiteral("Sill Panel Left"),
        QStringLiteral("Sill Panel Right"),
        QStringLiteral("Sliding Door"),
        QStringLiteral("Spare Wheel Well"),
        QStringLiteral("Sun Roof"),
        QStringLiteral("Tail Lamp Left"),
        QStringLiteral("Tail Lamp Right"),
        QStringLiteral("Tailgate"),
        QStringLiteral("Tailgate Glass"),
        QStringLiteral("Tailgate Hinge"),
        QStringLiteral("Tailgate Strut"),
        QStringLiteral("Tray"),
        QStringLiteral("Tub"),
        QStringLiteral("Tyre"),
        QStringLiteral("Wheel Arch Flare"),
        QStringLiteral("Wheel Cover"),
        QStringLiteral("Wheel Rim"),
        QStringLiteral("Window Regulator Front Left"),
        QStringLiteral("Window Regulator Front Right"),
        QStringLiteral("Window Regulator Rear Left"),
        QStringLiteral("Window Regulator Rear Right"),
        QStringLiteral("Windscreen"),
        QStringLiteral("Windscreen Moulding"),
        QStringLiteral("Wiper Arm"),
        QStringLiteral("Wiper Blade"),
        QStringLiteral("Wiper Motor"),
    };
}
