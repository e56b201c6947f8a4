#pragma once

class frmQMain;

// Attaches the utilities to the main window's Tools menu: the calculator.
void AttachUtilities(frmQMain& main);
