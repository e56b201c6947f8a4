/*
 * Holds an INI file's sections and entry lines in memory and records each edit, so that a later
 * write can replay only those edits. Lookups scan sections and entries in order and take the first
 * match. AddSection and SetValue are the edit paths and append to the change list. AppendSection
 * and AddEntry fill the matrix as it is read, record nothing, and enforce the size limits, so an
 * edit that reaches a limit fails without recording a change.
 */
#include "core/INIMatrix.h"

QStringList INIMatrix::GetSectionNames() const {
    QStringList names;
    names.reserve(m_sections.size());
    for (const Section& section : m_sections)
        names.append(section.name);
    return names;
}

QStringList INIMatrix::GetSectionEntries(const QString& section) const {
    const int index = FindSection(section);
    return index < 0 ? QStringList() : m_sections.at(index).entries;
}

int INIMatrix::FindSection(const QString& section) const {
    for (int i = 0; i < m_sections.size(); ++i)
        if (m_sections.at(i).name == section)
            return i;
    return -1;
}

bool INIMatrix::IsWritable(const QString& text) {
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'));
}

bool INIMatrix::AddSection(const QString& section) {
    // The name and duplicate checks come before AppendSection, so a refused name never adds a
    // section, and the change is recorded only after the append succeeds.
    if (!IsWritable(section) || FindSection(section) >= 0 || AppendSection(section) < 0)
        return false;
    // An empty key marks the change as a section addition.
    m_changes.append({section, {}, {}});
    return true;
}

int INIMatrix::AppendSection(const QString& section) {
    // With kMaxSections at 2047, the 2048th call returns -1 and keeps nothing.
    if (m_sections.size() >= kMaxSections)
        return -1;
    m_sections.append({section, {}});
    return int(m_sections.size()) - 1;
}

bool INIMatrix::AddEntry(int sectionIndex, const QString& entry) {
    // FindSection's -1 reaches here through SetValue and is refused.
    if (sectionIndex < 0 || sectionIndex >= m_sections.size())
        return false;
    QStringList& entries = m_sections[sectionIndex].entries;
    if (entries.size() >= kMaxEntries)
        return false;
    entries.append(entry);
    return true;
}

int INIMatrix::FindKey(int sectionIndex, const QString& key) const {
    // GetValue and SetValue can pass FindSection's -1 straight through.
    if (sectionIndex < 0 || sectionIndex >= m_sections.size())
        return -1;
    // The "=" belongs to the test: "Port" must not find "PortNumber=25".
    const QString prefix = key + QLatin1Char('=');
    const QStringList& entries = m_sections.at(sectionIndex).entries;
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).startsWith(prefix))
            return i;
    return -1;
}

QString INIMatrix::GetValue(const QString& section, const QString& key) const {
    const int sectionIndex = FindSection(section);
    const int entry = FindKey(sectionIndex, key);
    if (entry < 0)
        return {};
    // Skips the key and its "=": for key "Port" and entry "Port=25", mid(5) gives "25".
    return m_sections.at(sectionIndex).entries.at(entry).mid(key.size() + 1);
}

bool INIMatrix::SetValue(const QString& section, const QString& key, const QString& value) {
    const int sectionIndex = FindSection(section);
    // The whole line is built before the checks, so the line-break test covers key and value
    // together; key "[a" with value "]" gives "[a=]", which a reader would take as a section line
    // and is refused.
    const QString line = key + QLatin1Char('=') + value;
    const QString trimmed = line.trimmed();
    if (sectionIndex < 0 || key.isEmpty() || !IsWritable(line) ||
        (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))))
        return false;
    // Replacing keeps the entry in its place; only a new key can meet the 126-entry limit and
    // fail.
    const int entry = FindKey(sectionIndex, key);
    if (entry >= 0)
        m_sections[sectionIndex].entries[entry] = line;
    else if (!AddEntry(sectionIndex, line))
        return false;
    // Recorded only after the matrix has changed, so Changes() never lists a refused edit.
    m_changes.append({section, key, value});
    return true;
}
