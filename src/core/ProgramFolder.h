#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The folder that holds the databases, the Archive folder, the report templates and the other
// delivered files.
class ProgramFolder {
public:
    // A file the program delivers: written by `create` into a new program folder, readable and
    // writable by its owner alone whatever the folder's own mode. A file that holds secrets or the
    // workshop's data (`ownerOnly`) is made the owner's alone also when it is there already. A
    // part of the program itself (a report template), which holds none of the workshop's data,
    // is written again wherever it is missing.
    struct DeliveredFile {
        QString name;
        std::function<bool(const QString& path, QString* error)> create;
        bool ownerOnly = false;
        bool partOfProgram = false;
    };

    // The folder chosen by "--home DIR" in the arguments, else by TAVRIN_HOME, else the
    // per-user application data folder.
    static QString resolve(const QStringList& arguments);

    static void setPath(const QString& folder);
    static QString path();
    // The folder followed by the platform separator and the name.
    static QString filePath(const QString& name);

    // Creates the folder when missing (for its owner alone) and writes the delivered files into a
    // new folder: one just created, an empty one, or one still marked as never started. A folder
    // that has started once gets only the missing parts of the program: a data file missing there
    // was lost, and the program asks about it rather than putting the delivered one (with its
    // known password) in its place.
    // A file is written under a temporary name and renamed, so a failure leaves no half file.
    // Delivered files that are there already and are `ownerOnly` are made the owner's alone.
    static bool prepare(const QList<DeliveredFile>& delivered, QString* error);
    // Takes the never-started mark off the folder once the program has started in it.
    static void markStarted();
    // Marks the folder as used by this process until it ends. True when no other running program
    // uses it, so that what a stopped run left in it may be put right.
    static bool claimSoleUse();
};
