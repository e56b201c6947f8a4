/*
 * Exercises the local archive: how a database name maps to its archive file in the program
 * folder's Archive folder and back, the names of LZ error codes, and ArchiveCopy, which copies a
 * plain file byte for byte or expands an SZDD-compressed one into the target. szdd() builds
 * compressed input from literal and window-reference tokens, so expansion and its failure codes
 * can be checked against a known result.
 */
#include "TestFiles.h"
#include "core/LocalArchive.h"

#include "TestProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <variant>
#include <vector>

namespace {
// An SZDD file: header, then groups of eight tokens each led by a control byte whose bits (lowest
// first) mark a literal (1) or a window reference (0: 12-bit position, length - 3 in 4 bits).
struct Match {
    int position;
    int length;
};
using Token = std::variant<char, Match>;

// The length field is written lowest byte first, and each group's control byte precedes its bodies
// because its bits describe the tokens that follow; a last group shorter than eight leaves its
// high bits clear.
QByteArray szdd(const std::vector<Token>& tokens, quint32 length, char mode = 'A') {
    QByteArray out("SZDD\x88\xF0\x27\x33", 8);
    out += mode;
    out += 'B';
    for (int i = 0; i < 4; ++i)
        out += char((length >> (8 * i)) & 0xFF);
    for (size_t group = 0; group < tokens.size(); group += 8) {
        quint8 control = 0;
        QByteArray body;
        for (size_t i = group; i < tokens.size() && i < group + 8; ++i) {
            if (const char* literal = std::get_if<char>(&tokens[i])) {
                control |= quint8(1u << (i - group));
                body += *literal;
            } else {
                const Match m = std::get<Match>(tokens[i]);
                body += char(m.position & 0xFF);
                // The top half of this byte holds position bits 8 to 11 and the bottom half length
                // - 3: Match{4080, 8} gives bytes 0xF0 and 0xF5, Match{0, 3} two zero bytes.
                body += char(((m.position >> 4) & 0xF0) | (m.length - 3));
            }
        }
        out += char(control);
        out += body;
    }
    return out;
}

// "ABCD", the same four again twice from the write position 4096 - 16, three of the spaces the
// window starts with, then "xyz": nine tokens, so two control bytes.
const std::vector<Token> kTokens = {'A', 'B', 'C', 'D', Match{4080, 8}, Match{0, 3}, 'x', 'y', 'z'};
// The first match reads eight bytes from where "ABCD" was written while writing four bytes later,
// so it reads back its own output and yields "ABCDABCD"; 4 + 8 + 3 + 3 = 18 bytes in all.
const QByteArray kExpanded = "ABCDABCDABCD   xyz";
} // namespace

TEST(LocalArchive, NamesInTheProgramFolder) {
    TestProgramFolder home;
    const QString archive = home.path() + "/Archive/";
    struct Case {
        QString name, archiveFile, databaseName;
    };
    // An empty name falls back to TAVRIN2.MDB; ".LZH" is added unless the name already ends in
    // .lzh in any case, and the database name drops that suffix, adding ".MDB" only when the given
    // name had no extension at all, as with Quotes.
    const Case cases[] = {
        {"", archive + "TAVRIN2.MDB.LZH", home.path() + "/TAVRIN2.MDB"},
        {"/elsewhere/Shop.MDB", archive + "Shop.MDB.LZH", home.path() + "/Shop.MDB"},
        // The file's own name and case are kept, so the archive restores the same file.
        {"/elsewhere/shop.mdb", archive + "shop.mdb.LZH", home.path() + "/shop.mdb"},
        {archive + "X.MDB.LZH", archive + "X.MDB.LZH", home.path() + "/X.MDB"},
        {archive + "x.mdb.lzh", archive + "x.mdb.lzh", home.path() + "/x.mdb"},
        {"/elsewhere/notes.db", archive + "notes.db.LZH", home.path() + "/notes.db"},
        {"/elsewhere/old.lzh", archive + "old.lzh", home.path() + "/old"},
        {"/elsewhere/Quotes", archive + "Quotes.LZH", home.path() + "/Quotes.MDB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(ArchiveFileName(c.name), c.archiveFile);
        EXPECT_EQ(ArchiveDatabaseName(c.name), c.databaseName);
        if (c.name.endsWith("mdb", Qt::CaseInsensitive)) {
            EXPECT_EQ(ArchiveDatabaseName(ArchiveFileName(c.name)), c.databaseName);
        }
    }
}

TEST(LocalArchive, ErrorNames) {
    const std::pair<int, const char*> cases[] = {
        {-1, "LZERROR_BADINHANDLE"},
        {-2, "LZERROR_BADOUTHANDLE"},
        {-3, "LZERROR_READ"},
        {-4, "LZERROR_WRITE"},
        {-5, "LZERROR_GlobalLOC"},
        {-6, "LZERROR_GLOBLOCK"},
        {-7, "LZERROR_BADVALUE"},
        {-8, "LZERROR_UNKNOWNALG"},
        {-255, "LZERROR_UNKNOWN"},
        {-9, "Unknown LZ error code"},
        {0, "internal error trapped but LZ error code 'LZ_SUCCESS' indicates no error (?)"},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(LzErrorName(code), name) << code;
}

TEST(LocalArchive, CopyIsByteForByteAndReplacesTheTarget) {
    TestProgramFolder home;
    // The explicit length keeps the NUL that ends the 16-byte header, and char(i * 7) wraps so
    // every byte value appears.
    QByteArray content("SQLite format 3\0", 16);
    for (int i = 0; i < 200000; ++i)
        content += char(i * 7);
    content += QByteArray("SZDD", 4); // the magic anywhere but at the start means nothing
    writeFile(home.filePath("a.MDB"), content);
    writeFile(home.filePath("b.LZH"), "previous archive");

    // The result is the number of bytes written; replacing the old archive must leave exactly two
    // files, with no temporary copy beside them.
    EXPECT_EQ(ArchiveCopy(home.filePath("a.MDB"), home.filePath("b.LZH")), content.size());
    EXPECT_EQ(readFile(home.filePath("b.LZH")), content);
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files).size(), 2);
}

TEST(LocalArchive, ExpandsAnSzddSource) {
    TestProgramFolder home;
    writeFile(home.filePath("X.MDB.LZH"), szdd(kTokens, kExpanded.size()));
    EXPECT_EQ(ArchiveCopy(home.filePath("X.MDB.LZH"), home.filePath("X.MDB")), kExpanded.size());
    EXPECT_EQ(readFile(home.filePath("X.MDB")), kExpanded);
}

TEST(LocalArchive, FailedCopiesGiveTheirCodeAndLeaveTheTargetAlone) {
    TestProgramFolder home;
    const QString target = home.filePath("X.MDB");
    writeFile(target, "working database");
    // Chopping two bytes removes the last control byte and the final "z", so the data ends one
    // byte short of the promised 18; mode 'Q' is a method the expander rejects as unknown.
    QByteArray truncated = szdd(kTokens, kExpanded.size());
    truncated.chop(2);
    writeFile(home.filePath("short.LZH"), truncated);
    writeFile(home.filePath("other.LZH"), szdd(kTokens, kExpanded.size(), 'Q'));

    struct Case {
        QString source, target;
        int code;
        const char* name;
    };
    // The last case pairs a truncated source with an output folder that does not exist and gets
    // the output error, not the read error.
    const Case cases[] = {
        {home.filePath("missing.LZH"), target, -1, "LZERROR_BADINHANDLE"},
        {home.filePath("short.LZH"), target, -3, "LZERROR_READ"},
        {home.filePath("other.LZH"), target, -8, "LZERROR_UNKNOWNALG"},
        {home.filePath("short.LZH"), home.filePath("no/folder/X.MDB"), -2, "LZERROR_BADOUTHANDLE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No message: the caller tells the user (the prompter fails on any prompt).
        EXPECT_EQ(ArchiveCopy(c.source, c.target), c.code);
        EXPECT_EQ(readFile(target), "working database");
    }
    // Only X.MDB and the two source files remain: no failure creates or leaves a file.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files).size(), 3);
}
