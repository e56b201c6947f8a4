#pragma once

class frmQMain;
struct Session;

// Puts the dashboard in a tab beside the job board ("Job Board" and "Dashboard") and attaches
// Tools › Dashboard, which brings its tab forward. Call after the job board is attached.
void AttachDashboard(frmQMain& main, Session& session);
