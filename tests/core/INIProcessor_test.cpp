/*
 * Tests an INI reader and writer built around INIMatrix, an in-memory list of sections, each a
 * name with its entry lines kept whole. ReadINIFile replaces the matrix's contents from a file and
 * reports an error code, description and warning in an INIResult. Lookups and SetValue act on the
 * first section of a given name and record changes. WriteINIFile applies the recorded changes,
 * leaving the rest of the file's bytes as they were. The cases cover line ends, the limits of 126
 * entries and 2047 sections, Latin-1 and UTF-8, and refused input.
 */
#include "core/INIProcessor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace modINIProcessor;

class INIFileTest : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QByteArray contents() {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir dir;
    // Initialised from dir, so dir must stay declared before it; members are built in declaration
    // order.
    QString path = dir.filePath(QStringLiteral("Email Providers Settings.ini"));
    INIMatrix matrix;
};

TEST_F(INIFileTest, ReadsSectionsAndWholeEntries) {
    // The input mixes \r\n, \n and \r line ends, a blank line written as \r\r\n, a line of spaces
    // and an empty section name; blank and space-only lines are dropped, while a repeated section
    // keeps both places.
    write("[Gmail]\r\nServerAddress=smtp.gmail.com\r\nPortNumber=587\r\n\r\r\n"
          "[Local] \nDisplayName= A = B \n\n   \nUseSSL\r[Gmail]\rUseTLS=1\r\n[]\n");
    const INIResult result = ReadINIFile(matrix, path);
    ASSERT_TRUE(result.ok()) << result.Description.toStdString();
    EXPECT_TRUE(result.Warning.isEmpty());
    EXPECT_EQ(matrix.GetSectionNames(), QStringList({"Gmail", "Local", "Gmail", ""}));
    EXPECT_EQ(matrix.GetSectionEntries("Gmail"),
              QStringList({"ServerAddress=smtp.gmail.com", "PortNumber=587"}));
    // Entries are kept verbatim: the value is everything after the first '=', spaces and later '='
    // included, and a line without '=' is still kept as an entry.
    EXPECT_EQ(matrix.GetSectionEntries("Local"), QStringList({"DisplayName= A = B ", "UseSSL"}));
    EXPECT_EQ(matrix.Sections().at(2).entries, QStringList({"UseTLS=1"}));
    EXPECT_EQ(matrix.GetValue("Local", "DisplayName"), " A = B ");
    EXPECT_EQ(matrix.GetValue("Gmail", "UseTLS"), ""); // the first "Gmail" has none
}

TEST_F(INIFileTest, RefusesMissingFilesAndEntriesBeforeTheFirstSection) {
    INIResult result = ReadINIFile(matrix, dir.filePath("none.ini"));
    EXPECT_EQ(result.Error, kFileNotFound);

    write("\r\nProtocol=SMTP\r\n[Gmail]\r\nPortNumber=587\r\n");
    matrix.AppendSection("Stale");
    result = ReadINIFile(matrix, path);
    EXPECT_EQ(result.Error, kEntryBeforeSection);
    EXPECT_EQ(result.Description, "Line 2 comes before the first section: 'Protocol=SMTP'");
    EXPECT_TRUE(matrix.Sections().isEmpty());
}

TEST_F(INIFileTest, KeepsTheFirst126EntriesOfASection) {
    QByteArray text = "[Big]\r\n";
    // One entry more than the limit.
    for (int i = 1; i <= 127; ++i)
        text += "Key" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
    text += "[Next]\r\nKey=1\r\n";
    write(text);
    ASSERT_TRUE(ReadINIFile(matrix, path).ok());
    const QStringList entries = matrix.GetSectionEntries("Big");
    // The 127th entry is dropped without error and the next section is still read; SetValue cannot
    // add a new key to a full section but can change an existing one.
    ASSERT_EQ(entries.size(), INIMatrix::kMaxEntries);
    EXPECT_EQ(entries.last(), "Key126=126");
    EXPECT_EQ(matrix.GetValue("Next", "Key"), "1");
    EXPECT_FALSE(matrix.SetValue("Big", "Key127", "127"));
    EXPECT_TRUE(matrix.SetValue("Big", "Key5", "five"));
    EXPECT_EQ(matrix.GetValue("Big", "Key5"), "five");
}

TEST_F(INIFileTest, ASectionBeyond2047EndsTheReadingWithAWarning) {
    QByteArray text;
    // One section more than the limit.
    for (int i = 1; i <= 2048; ++i)
        text += "[S" + QByteArray::number(i) + "]\r\nKey=" + QByteArray::number(i) + "\r\n";
    write(text);
    const INIResult result = ReadINIFile(matrix, path);
    ASSERT_TRUE(result.ok());
    // Running out of sections is not an error: ok() stays true and the warning names the file with
    // native separators. Reading stops there, so S2048 is absent and no further section can be
    // added.
    EXPECT_EQ(result.Warning, "Warning: out of space in INI matrix for sections in file '" +
                                  QDir::toNativeSeparators(path) + "'. Further entries skipped.");
    EXPECT_EQ(kINIWarningCaption, "modINIProcessor::ReadINIFile");
    ASSERT_EQ(matrix.Sections().size(), INIMatrix::kMaxSections);
    EXPECT_EQ(matrix.GetValue("S2047", "Key"), "2047");
    EXPECT_EQ(matrix.FindSection("S2048"), -1);
    EXPECT_FALSE(matrix.AddSection("Another"));
}

TEST_F(INIFileTest, LookupsMatchWholeKeysAndExactNames) {
    // AppendSection adds without a check, while AddSection refuses an exact duplicate; names
    // compare with case, so "gmail" counts as new.
    matrix.AppendSection("Gmail");
    EXPECT_FALSE(matrix.AddSection("Gmail"));
    EXPECT_TRUE(matrix.AddSection("gmail"));
    EXPECT_TRUE(matrix.SetValue("Gmail", "PortNumber", "587"));
    EXPECT_TRUE(matrix.SetValue("Gmail", "UserName", "me"));
    EXPECT_TRUE(matrix.SetValue("Gmail", "UseSSL", "1"));

    // FindKey takes a section index and matches the whole key with case: a prefix such as "Port",
    // another case or an index past the sections finds nothing.
    EXPECT_EQ(matrix.FindKey(0, "PortNumber"), 0);
    EXPECT_EQ(matrix.FindKey(0, "Port"), -1);
    EXPECT_EQ(matrix.FindKey(0, "Use"), -1);
    EXPECT_EQ(matrix.FindKey(0, "usessl"), -1);
    EXPECT_EQ(matrix.FindKey(5, "UseSSL"), -1);
    EXPECT_EQ(matrix.GetValue("Gmail", "Port"), "");
    EXPECT_EQ(matrix.GetValue("gmail", "PortNumber"), "");
    EXPECT_EQ(matrix.GetValue("Yahoo", "PortNumber"), "");

    // Setting an existing key rewrites its entry in place, so entries keep the order in which they
    // were first set.
    EXPECT_TRUE(matrix.SetValue("Gmail", "PortNumber", "465"));
    EXPECT_EQ(matrix.GetSectionEntries("Gmail"),
              QStringList({"PortNumber=465", "UserName=me", "UseSSL=1"}));
    // SetValue does not create a missing section.
    EXPECT_FALSE(matrix.SetValue("Yahoo", "PortNumber", "25"));
    EXPECT_EQ(matrix.FindSection("Yahoo"), -1);
    EXPECT_TRUE(matrix.GetSectionEntries("Yahoo").isEmpty());
}

TEST_F(INIFileTest, WritesWhatItReadsBack) {
    matrix.AddSection("Gmail");
    matrix.SetValue("Gmail", "Protocol", "SMTP");
    matrix.SetValue("Gmail", "PortNumber", "587");
    matrix.AddSection("Empty");
    matrix.AddSection("Café");
    matrix.SetValue("Café", "DisplayName", "Zoë");
    ASSERT_TRUE(WriteINIFile(matrix, path).ok());
    // Each section is followed by a blank line written as \r\r\n, and non-ASCII text comes out as
    // UTF-8; reading it back yields the same names and entries.
    EXPECT_EQ(contents(), QByteArray("[Gmail]\r\nProtocol=SMTP\r\nPortNumber=587\r\n\r\r\n"
                                     "[Empty]\r\n\r\r\n[Café]\r\nDisplayName=Zoë\r\n"));

    INIMatrix back;
    ASSERT_TRUE(ReadINIFile(back, path).ok());
    ASSERT_EQ(back.Sections().size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.Sections().at(i).name, matrix.Sections().at(i).name);
        EXPECT_EQ(back.Sections().at(i).entries, matrix.Sections().at(i).entries);
    }

    // A matrix with no changes leaves the file as it is.
    write("[Replaced]\r\n");
    // The matrix read back holds no changes, so the write leaves the replaced content alone.
    ASSERT_TRUE(WriteINIFile(back, path).ok());
    EXPECT_EQ(contents(), "[Replaced]\r\n");
}

TEST_F(INIFileTest, OldLatin1FilesAreRead) {
    // Bytes that are not valid UTF-8 are read as Latin-1.
    write("[Caf\xe9]\r\nDisplayName=Zo\xeb\r\n");
    ASSERT_TRUE(ReadINIFile(matrix, path).ok());
    EXPECT_EQ(matrix.GetValue("Café", "DisplayName"), "Zoë");
}

// A write back changes the lines of the values set and nothing else: not what lay past the
// matrix's limits, not the encoding of lines it did not touch.
TEST_F(INIFileTest, AWriteBackChangesOnlyTheValuesSet) {
    // The 200 comment lines fill Gmail's 126 entries, putting its ServerAddress past the limit,
    // and the 2100 sections pass 2047; sections in Latin-1 and in UTF-8 share the file, which ends
    // without a line end.
    QByteArray original = "[Gmail]\r\n";
    for (int i = 0; i < 200; ++i)
        original += "; note " + QByteArray::number(i) + "\r\n";
    original += "ServerAddress=smtp.gmail.com\r\n[Caf\xe9]\r\nDisplayName=Zo\xeb\r\n"
                "[Work]\r\nDisplayName=M\xc3\xbcller\r\nUserName=old\r\n\r\n";
    for (int i = 0; i < 2100; ++i)
        original += "[S" + QByteArray::number(i) + "]\nKey=" + QByteArray::number(i) + "\n";
    original += "[BackupManager]\nArchivePath=/mnt/backup";
    write(original);
    ASSERT_TRUE(ReadINIFile(matrix, path).ok());
    EXPECT_EQ(matrix.GetValue("Work", "DisplayName"), "Müller");
    EXPECT_EQ(matrix.GetValue("Café", "DisplayName"), "Zoë");
    EXPECT_EQ(matrix.GetValue("Gmail", "ServerAddress"), ""); // past the first 126 entries

    // The expected bytes show the changed UserName in UTF-8 and the new PortNumber right after it,
    // before the blank line closing the section, with every other byte kept.
    ASSERT_TRUE(matrix.SetValue("Work", "UserName", "Jürgen"));
    ASSERT_TRUE(matrix.SetValue("Work", "PortNumber", "587"));
    ASSERT_TRUE(WriteINIFile(matrix, path).ok());
    QByteArray expected = original;
    expected.replace("UserName=old\r\n", "UserName=J\xc3\xbcrgen\r\nPortNumber=587\r\n");
    EXPECT_EQ(contents(), expected);
}

TEST_F(INIFileTest, WritesNewLinesInTheFilesEncodingAndLineEnds) {
    struct Case {
        QByteArray before;
        QByteArray after;
    };
    const Case cases[] = {
        // Latin-1 stays Latin-1; the file's own line ends; a last line without one.
        {"[Caf\xe9]\nUserName=Zo\xeb",
         "[Caf\xe9]\nUserName=J\xfcrgen\n\n[Neu]\nUserName=J\xfcrgen\n"},
        // UTF-8, the byte order mark kept; new entries before the blank lines ending a section.
        {"\xEF\xBB\xBF[Caf\xc3\xa9]\r\nPortNumber=1\r\n\r\n[Next]\r\n",
         "\xEF\xBB\xBF[Caf\xc3\xa9]\r\nPortNumber=1\r\nUserName=J\xc3\xbcrgen\r\n\r\n[Next]\r\n\r\n"
         "[Neu]\r\nUserName=J\xc3\xbcrgen\r\n"},
    };
    // New lines reuse the file's encoding, byte order mark and line end; a missing final line end
    // is supplied before anything is appended, and a new section goes at the end after a blank
    // line. The matrix is reused, so AddSection("Neu") succeeding on the second case shows the
    // read replaced the first case's sections.
    for (const Case& c : cases) {
        write(c.before);
        ASSERT_TRUE(ReadINIFile(matrix, path).ok());
        ASSERT_TRUE(matrix.SetValue("Café", "UserName", "Jürgen"));
        ASSERT_TRUE(matrix.AddSection("Neu"));
        ASSERT_TRUE(matrix.SetValue("Neu", "UserName", "Jürgen"));
        ASSERT_TRUE(WriteINIFile(matrix, path).ok());
        EXPECT_EQ(contents(), c.after);
        INIMatrix back;
        ASSERT_TRUE(ReadINIFile(back, path).ok());
        EXPECT_EQ(back.GetValue("Café", "UserName"), "Jürgen");
        EXPECT_EQ(back.GetValue("Neu", "UserName"), "Jürgen");
    }
}

TEST_F(INIFileTest, RefusesLineBreaksAndEntriesThatReadAsSections) {
    const QByteArray original = "[Gmail]\r\nUserName=me\r\nServerAddress=smtp.gmail.com\r\n";
    write(original);
    ASSERT_TRUE(ReadINIFile(matrix, path).ok());
    // A value with a line break would write extra lines, and a key starting with '[' would read
    // back as a section; both are refused, as is a section name with a line break, no change is
    // recorded and the file stays byte for byte the same.
    EXPECT_FALSE(matrix.SetValue("Gmail", "UserName", "me\r\nServerAddress=evil.example"));
    EXPECT_FALSE(matrix.SetValue("Gmail", "UserName", "me\rx"));
    EXPECT_FALSE(matrix.SetValue("Gmail", "[UserName", "]"));
    EXPECT_FALSE(matrix.AddSection("Evil]\n[Gmail"));
    EXPECT_TRUE(matrix.Changes().isEmpty());
    ASSERT_TRUE(WriteINIFile(matrix, path).ok());
    EXPECT_EQ(contents(), original);
}

TEST_F(INIFileTest, AFailedWriteIsReported) {
    // A missing folder gives kFileAccessError and a description beginning "Cannot write '".
    const INIResult missingFolder = WriteINIFile(matrix, dir.filePath("no/such/folder/x.ini"));
    EXPECT_EQ(missingFolder.Error, kFileAccessError);
    EXPECT_TRUE(missingFolder.Description.startsWith("Cannot write '"));

    // A directory at the target path also fails the write, and the directory is left in place.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
    EXPECT_EQ(WriteINIFile(matrix, dir.filePath("folder.ini")).Error, kFileAccessError);
    EXPECT_TRUE(QFileInfo(dir.filePath("folder.ini")).isDir());
}

} // namespace
