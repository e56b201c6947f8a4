/*
 * Passes every style hint to the wrapped style except the combo-box popup hint, which it answers
 * with 0.
 */
#include "ui/DropDownListStyle.h"

// The base constructor takes a style, not a parent, so the parent is set afterwards; with no style
// given, the proxy wraps the application's style.
DropDownListStyle::DropDownListStyle(QObject* parent) : QProxyStyle() {
    setParent(parent);
}

int DropDownListStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                 QStyleHintReturn* returnData) const {
    if (hint == SH_ComboBox_Popup)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
