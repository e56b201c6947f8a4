#pragma once

class Database;
class mdiQuoteEd;

// The editor's commands that delete quotes and lines: File | Delete (the active quote, after the
// record-selection choice), File | Purge Quotes (a range of numbers, with the progress window and
// its Stop button), and the selected-lines commands of the Action menu. Each quote goes whole,
// in one transaction; the recent-quotes list and the windows of deleted quotes follow.

void mnuDeleteQuote_Click(mdiQuoteEd& editor, Database& quotes);
void mnuPurgeQuotes_Click(mdiQuoteEd& editor, Database& quotes);

// Attaches Delete, Purge Quotes and the selected-lines commands to the frame; they work on the
// quote database of the frame's session.
void AttachQuoteDeletionCommands(mdiQuoteEd& editor);
