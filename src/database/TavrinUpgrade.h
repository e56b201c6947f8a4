#pragma once

#include "core/ProgressSink.h"
#include "core/RuntimeError.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class Database;

// Makes a progress display of its own for a step that works through many records.
using ProgressFactory = std::function<std::unique_ptr<ProgressSink>()>;
// The path of the file a stored linked object points to; empty when none can be recovered.
using LinkedObjectConverter = std::function<QString(const QByteArray& object)>;

// What became of bringing a quote database up to date.
struct TavrinUpgradeResult {
    enum class Status {
        Upgraded,           // every step ran; `revision` is the current one, stored in Info
        InvalidRevision,    // Info is missing, empty or holds no known revision: nothing changed
        StructureFixFailed, // the structure fixes failed: the file is as it was
        StepFailed,         // `step` failed: the file is as it was
    };
    Status status = Status::Upgraded;
    QString revision; // the revision now stored (the one read when nothing changed)
    QString step;     // the failing step's name
    RuntimeError error;

    bool ok() const { return status == Status::Upgraded; }
};

// The text of Info.Revision; throws RuntimeError when Info or its record is missing.
QString ReadTavrinRevision(Database& db);
// Stores the revision in the Info record (adding the record when there is none).
void WriteTavrinRevision(Database& db, const QString& revision);
// True for "001.000" up to the current revision.
bool IsKnownTavrinRevision(const QString& revision);

// Runs every upgrade step in order, whatever `revision` says (each step creates only what is
// missing), inside one transaction, and stores the new revision. `shared` is the ten-stage
// progress display of the open (begun here with the analysing text, advanced before the second
// step and after each later one: eight advances; the caller does the rest and ends it);
// `progress` makes the displays of the steps that work through records. Both may be empty.
TavrinUpgradeResult UpgradeTavrinDatabase(Database& db, const QString& revision,
                                          ProgressSink* shared, const ProgressFactory& progress,
                                          const LinkedObjectConverter& converter = {});

// The file path held by an OLE linked object as the desktop engine stored it in a Long binary
// field; empty for embedded objects and anything it cannot read.
QString LinkedObjectSourcePath(const QByteArray& object);
