#pragma once

#include <QString>

// A message for the user as data: what code below the windows hands back for a window to show
// through the Prompter (ui/Prompter).

enum class MsgIcon { None, Information, Warning, Critical, Question };
enum class MsgButtons { OK, OKCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
// The values are those the program stores and compares (6 Yes, 7 No, ...).
enum class MsgAnswer { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

inline const QString kProgramCaption = QStringLiteral("Orlenta Tavrin");

struct MessageRequest {
    QString text;
    QString caption = kProgramCaption;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::OK;
    int defaultButton = 1; // 1 = first button, 2 = second, 3 = third
};
