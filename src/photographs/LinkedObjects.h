#pragma once

class Prompter;
class mdiQuoteEd;

// The files linked to a quote (its fields Pic1 to Pic4).

// The editor's "&Link Objects To Quote": shows the active quote's links, offers to repair the
// broken ones and, on OK, stores the four links.
void mnuPhotosQuoteEd_Click(mdiQuoteEd& editor, Prompter& prompts);
