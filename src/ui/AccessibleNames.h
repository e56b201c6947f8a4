#pragma once

#include <QString>
#include <initializer_list>
#include <utility>

class QWidget;

// Gives the window's controls, found by object name, the names a screen reader announces for
// them: for boxes and lists without a label of their own, and for controls whose label would
// name two of them alike.
void SetAccessibleNames(QWidget* window,
                        std::initializer_list<std::pair<const char*, const char*>> names);
