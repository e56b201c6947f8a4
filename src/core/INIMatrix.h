#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// An INI file in memory: its sections in file order, each with its name and its entry lines
// ("key=value", kept whole). At most kMaxSections sections of at most kMaxEntries entries each.
// Section and key names are compared exactly, letter case included.
class INIMatrix {
public:
    static constexpr int kMaxSections = 2047;
    static constexpr int kMaxEntries = 126;

    struct Section {
        QString name;
        QStringList entries;
    };

    // A change made since the matrix was read: a section added (key empty) or a value set.
    struct Change {
        QString section;
        QString key;
        QString value;
    };

    const QList<Section>& Sections() const { return m_sections; }
    // The changes in the order they were made; writing the matrix back writes only these.
    const QList<Change>& Changes() const { return m_changes; }
    void Clear() {
        m_sections.clear();
        m_changes.clear();
    }
    // False when the text holds a line break: a name or value that cannot be written.
    static bool IsWritable(const QString& text);

    QStringList GetSectionNames() const;
    // The entry lines of the first section of that name; none when there is no such section.
    QStringList GetSectionEntries(const QString& section) const;
    // The index of the first section of that name, or -1.
    int FindSection(const QString& section) const;
    // Appends a section with no entries when none of that name exists and there is room; true
    // when added. A name holding a line break is refused.
    bool AddSection(const QString& section);
    // Appends a section as it is read, even when its name repeats (lookups find the first);
    // its index, or -1 (nothing kept) when the matrix is full.
    int AppendSection(const QString& section);
    // Appends an entry line to a section as it is read; false (nothing kept) when the section
    // is full.
    bool AddEntry(int sectionIndex, const QString& entry);
    // The index of the section's first entry for the key ("key=..."), or -1.
    int FindKey(int sectionIndex, const QString& key) const;
    // The text after "key=" in that entry; empty when the section or key is missing.
    QString GetValue(const QString& section, const QString& key) const;
    // Replaces the key's entry with key=value, or else appends it to the section. False (nothing
    // changed) when there is no such section, it is full, the key or value holds a line break or
    // the entry would read back as a section line.
    bool SetValue(const QString& section, const QString& key, const QString& value);

private:
    QList<Section> m_sections;
    QList<Change> m_changes;
};
