#pragma once

#include "mail/MailSession.h"

#include <QString>

class mdiQuoteEd;

// The files linked to a quote (its fields Pic1 to Pic4).

// "Select Object To Link": the chosen file, or empty when cancelled.
QString SelectObjectToLink();

// The editor's "&Link Objects To Quote": shows the active quote's links, offers to repair the
// broken ones and, on OK, stores the four links.
void mnuPhotosQuoteEd_Click(mdiQuoteEd& editor, const MailSession& session);
